/*
 * Registers the picture resources once per process; the macro sits in a free function because
 * Q_INIT_RESOURCE must not be used inside a namespace.
 */
#include "UpdaterResources.h"

#include <QtGlobal>

static void initUpdaterResources()
{
    Q_INIT_RESOURCE(updater);
}

void UpdaterResources::ensure()
{
    static const bool done = (initUpdaterResources(), true);
    Q_UNUSED(done)
}
