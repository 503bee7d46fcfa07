/*
 * Registers the fuel screen's and the documents' icons once, on the first call.
 */
#include "FuelResources.h"

#include "DocumentsResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must not be used inside a namespace, hence this global function.
static void initFuelResources()
{
    Q_INIT_RESOURCE(fuel);
}

void FuelResources::ensure()
{
    static const bool done = (initFuelResources(), DocumentsResources::ensure(), true);
    Q_UNUSED(done)
}
