/*
 * Registers the presence icons once, however often ensure() is called.
 */
#include "PresenceResources.h"

#include <QtGlobal>

// Kept outside the namespace, because Q_INIT_RESOURCE cannot be used inside one.
static void initPresenceResources()
{
    Q_INIT_RESOURCE(presence);
}

void PresenceResources::ensure()
{
    static const bool done = (initPresenceResources(), true);
    Q_UNUSED(done)
}
