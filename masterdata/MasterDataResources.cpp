/*
 * Registers the resource sets masterdata and report once, because a static local's initializer
 * runs on the first call only.
 */
#include "MasterDataResources.h"

#include "WidgetKitResources.h"

#include <QtGlobal>

static void initMasterDataResources()
{
    Q_INIT_RESOURCE(masterdata);
    Q_INIT_RESOURCE(report);
}

void MasterDataResources::ensure()
{
    static const bool done = (initMasterDataResources(), WidgetKitResources::ensure(), true);
    Q_UNUSED(done)
}
