#include "DeferredExit.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

namespace {

void tryExit(int code, int delay)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QTimer::singleShot(delay, app, [code] {
        // The main loop is the outermost one; anything deeper is a local
        // loop that must be left to end on its own. Before the main loop
        // starts, a modal window's loop is the outermost: wait for it too.
        const bool modal = qobject_cast<QApplication *>(QCoreApplication::instance())
            && (QApplication::activeModalWidget() || QApplication::activePopupWidget());
        if (QThread::currentThread()->loopLevel() > 1 || modal) {
            tryExit(code, DeferredExit::retryInterval);
            return;
        }
        QCoreApplication::exit(code);
    });
}

} // namespace

void DeferredExit::request(int code)
{
    tryExit(code, 0);
}
