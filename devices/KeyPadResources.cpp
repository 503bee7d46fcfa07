/*
 * Registers the icon resources once, however often ensure() is called.
 */
#include "KeyPadResources.h"

#include "WidgetKitResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must not be used inside a namespace, hence a function at global scope.
static void initKeyPadResources()
{
    Q_INIT_RESOURCE(keypad);
}

void KeyPadResources::ensure()
{
    static const bool done = (initKeyPadResources(), WidgetKitResources::ensure(), true);
    Q_UNUSED(done)
}
