#include "ProgramShutdown.h"

#include "Baza.h"
#include "LogSink.h"
#include "Sync.h"

#include <QApplication>
#include <QThreadPool>
#include <QWidget>

namespace ProgramShutdown {

namespace {

// Windows opened from the menus (table administration, table views, user
// administration) are freed when closed. Left open at exit they would
// outlive their models, which go with the database connection below, and
// run their views' and mappers' clean-up in the middle of the process's
// teardown.
void closeOpenedWindows()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->testAttribute(Qt::WA_DeleteOnClose)) {
            window->hide();
            window->deleteLater();
        }
    }
}

} // namespace

void run()
{
    closeOpenedWindows();
    // Pool work (a synchronisation under way) ends while the application
    // still exists: its destructor waits for the pool too, but by then the
    // pool threads' timers no longer fire and a waiting exchange never ends.
    Sync::abandonExchanges();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Baza::closeAllConnections();
    LogSink::stopAll();
}

} // namespace ProgramShutdown
