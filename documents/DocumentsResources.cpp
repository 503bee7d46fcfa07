/*
 * Registers the icon resources once, on the first call; the helper stays global because
 * Q_INIT_RESOURCE cannot be used inside a namespace.
 */
#include "DocumentsResources.h"

#include "MasterDataResources.h"
#include "WidgetKitResources.h"

#include <QtGlobal>

static void initDocumentsResources()
{
    Q_INIT_RESOURCE(documents);
}

void DocumentsResources::ensure()
{
    static const bool done =
        (initDocumentsResources(), MasterDataResources::ensure(), WidgetKitResources::ensure(), true);
    Q_UNUSED(done)
}
