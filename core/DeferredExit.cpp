#include "DeferredExit.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <optional>

namespace {

// Set while exec() runs the main loop; a start-up's local loops (network
// waits, scripts) look like an outermost loop and must not be ended.
bool mainLoopRunning = false;
std::optional<int> earlyRequest;

void tryExit(int code, int delay)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QTimer::singleShot(delay, app, [code] {
        // The main loop is the outermost one; anything deeper is a local
        // loop that must be left to end on its own.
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
    if (!mainLoopRunning) {
        if (!earlyRequest)
            earlyRequest = code;
        return;
    }
    tryExit(code, 0);
}

int DeferredExit::exec()
{
    if (earlyRequest) {
        const int code = *earlyRequest;
        earlyRequest.reset();
        return code;
    }
    mainLoopRunning = true;
    const int code = QCoreApplication::exec();
    mainLoopRunning = false;
    return code;
}

bool DeferredExit::requestedBeforeMainLoop()
{
    return earlyRequest.has_value();
}
