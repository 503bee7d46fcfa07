/*
 * Registers this library's icons and has the two libraries it builds on do the same, once per
 * process.
 */
#include "PaymentsResources.h"

#include "MasterDataResources.h"
#include "WidgetKitResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must not be used inside a namespace, so this stays a global function.
static void initPaymentsResources()
{
    Q_INIT_RESOURCE(payments);
}

void PaymentsResources::ensure()
{
    static const bool done
        = (initPaymentsResources(), MasterDataResources::ensure(), WidgetKitResources::ensure(), true);
    Q_UNUSED(done)
}
