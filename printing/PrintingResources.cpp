/*
 * Registers the library's resources and the widget kit's once, however often ensure() is called.
 */
#include "PrintingResources.h"

#include "WidgetKitResources.h"

#include <QtGlobal>

// Stays outside the namespace because Q_INIT_RESOURCE does not work inside one.
static void initPrintingResources()
{
    Q_INIT_RESOURCE(printing);
}

void PrintingResources::ensure()
{
    static const bool done = (initPrintingResources(), WidgetKitResources::ensure(), true);
    Q_UNUSED(done)
}
