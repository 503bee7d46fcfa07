#include "PrintingResources.h"

#include <QtGlobal>

static void initPrintingResources()
{
    Q_INIT_RESOURCE(printing);
}

void PrintingResources::ensure()
{
    static const bool done = (initPrintingResources(), true);
    Q_UNUSED(done)
}
