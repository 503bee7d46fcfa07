#include "KeyPadResources.h"

#include <QtGlobal>

static void initKeyPadResources()
{
    Q_INIT_RESOURCE(keypad);
}

void KeyPadResources::ensure()
{
    static const bool done = (initKeyPadResources(), true);
    Q_UNUSED(done)
}
