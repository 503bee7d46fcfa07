/*
 * Registers the widgetkit resources once, however often ensure() is called.
 */
#include "WidgetKitResources.h"

#include <QtGlobal>

static void initWidgetKitResources()
{
    Q_INIT_RESOURCE(widgetkit);
}

void WidgetKitResources::ensure()
{
    static const bool done = (initWidgetKitResources(), true);
    Q_UNUSED(done)
}
