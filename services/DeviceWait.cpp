/*
 * Shows a busy cursor and a notice for the length of one device command. A DeviceWait takes a
 * ticket and passes it to the one shared WaitCursors at both ends, which does the cursor work in
 * the application's thread. Both notices go out under the same source, so the outcome follows the
 * waiting text there.
 */
#include "DeviceWait.h"

#include "ScreenNotices.h"

#include <QCursor>
#include <QGuiApplication>
#include <QObject>
#include <QSet>

namespace {

std::atomic<int> nextTicket{1};

// The busy cursors of the waits, kept in the GUI thread. An end can come
// before its start when the two were sent from different threads: such a
// wait never shows.
class WaitCursors : public QObject
{
public:
    static WaitCursors *instance()
    {
        // The first caller may be a worker thread, so the object is moved to the application's
        // thread, where the queued calls then run.
        static WaitCursors *const cursors = [] {
            auto *made = new WaitCursors;
            if (QCoreApplication *app = QCoreApplication::instance())
                made->moveToThread(app->thread());
            return made;
        }();
        return cursors;
    }

    void start(int ticket)
    {
        QMetaObject::invokeMethod(this, [this, ticket] {
            if (m_endedEarly.remove(ticket))
                return;
            m_showing.insert(ticket);
            if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
                QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        }, Qt::AutoConnection);
    }

    void stop(int ticket)
    {
        QMetaObject::invokeMethod(this, [this, ticket] {
            // A start queued from a worker can still be pending when a stop in the GUI thread runs
            // at once. The ticket is then parked here, and start takes it out without touching the
            // cursor.
            if (!m_showing.remove(ticket)) {
                m_endedEarly.insert(ticket);
                return;
            }
            if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
                QGuiApplication::restoreOverrideCursor();
        }, Qt::AutoConnection);
    }

    int showing() const { return m_showing.size(); }

private:
    QSet<int> m_showing;
    QSet<int> m_endedEarly;
};

} // namespace

DeviceWait::DeviceWait(const QString &device, const QString &title)
    : m_ticket(nextTicket++)
    , m_source(device + QStringLiteral(" (naredba)"))
    , m_title(title)
{
    WaitCursors::instance()->start(m_ticket);
    ScreenNotices::post(m_source, m_title + QStringLiteral(": čeka se odgovor uređaja..."));
}

DeviceWait::~DeviceWait()
{
    // Work dropped unheard: nothing is known of its outcome.
    finish(QString());
}

void DeviceWait::finish(const QString &outcome, bool done)
{
    // The exchange lets one caller through, so the destructor after an earlier finish neither
    // restores the cursor twice nor replaces the outcome.
    if (m_finished.exchange(true))
        return;
    WaitCursors::instance()->stop(m_ticket);
    ScreenNotices::post(m_source, outcome, done);
}

int DeviceWait::showing()
{
    return WaitCursors::instance()->showing();
}
