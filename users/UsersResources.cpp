/*
 * Registers the icons of this library and of the widget kit once per process, at the first
 * ensure().
 */
#include "UsersResources.h"

#include "WidgetKitResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares an external function, so it must be used outside any namespace; hence
// this global helper.
static void initUsersResources()
{
    Q_INIT_RESOURCE(users);
}

void UsersResources::ensure()
{
    static const bool done = (initUsersResources(), WidgetKitResources::ensure(), true);
    Q_UNUSED(done)
}
