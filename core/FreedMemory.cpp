/*
 * Asks glibc to return freed heap pages, at once or from the event loop.
 */
#include "FreedMemory.h"

#include <QCoreApplication>
#include <QMetaObject>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace FreedMemory {

void giveBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void giveBackLater()
{
    // Without an application object nothing is queued.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &giveBack, Qt::QueuedConnection);
}

} // namespace FreedMemory
