/*
 * Registers the widgetsres resources on the first ensure(); later calls do nothing.
 */
#include "WidgetResources.h"

#include <QtGlobal>

static void initWidgetResources()
{
    Q_INIT_RESOURCE(widgetsres);
}

void WidgetResources::ensure()
{
    static const bool done = (initWidgetResources(), true);
    Q_UNUSED(done)
}
