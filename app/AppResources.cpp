#include "AppResources.h"

#include <QtGlobal>

void initAppResources()
{
    Q_INIT_RESOURCE(translation);
    Q_INIT_RESOURCE(style);
    Q_INIT_RESOURCE(RES);
}
