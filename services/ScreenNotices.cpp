/*
 * Holds at most one standing notice per source and announces each post by two signals. post
 * changes the list and the success set under one lock, then emits through the single instance.
 * standing and isSuccess read the same state, so a receiver that connects late can catch up.
 */
#include "ScreenNotices.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>

namespace {
// Guards standingNotices and succeeded together, so no reader sees one updated without the other.
QMutex standingLock;
QList<QPair<QString, QString>> standingNotices;
// The sources whose standing notice tells of something done.
QSet<QString> succeeded;
} // namespace

ScreenNotices::ScreenNotices(QObject *parent)
    : QObject(parent)
{
}

ScreenNotices *ScreenNotices::instance()
{
    // Made once, by whichever thread posts first, and handed to the GUI.
    static ScreenNotices *const centre = [] {
        auto *made = new ScreenNotices;
        if (QCoreApplication *app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return centre;
}

void ScreenNotices::post(const QString &source, const QString &text, bool success)
{
    {
        QMutexLocker lock(&standingLock);
        // The old entry is removed and the new one appended, so a source that posts again moves to
        // the end of the list.
        for (int i = 0; i < standingNotices.size(); ++i) {
            if (standingNotices.at(i).first == source) {
                standingNotices.removeAt(i);
                break;
            }
        }
        succeeded.remove(source);
        if (!text.isEmpty()) {
            standingNotices.append({source, text});
            if (success)
                succeeded.insert(source);
        }
    }
    // Emitted after the lock is released: a directly connected slot may call standing() or
    // isSuccess(), which would deadlock on this non-recursive mutex.
    emit instance()->posted(source, text);
    emit instance()->noticed(source, text, success && !text.isEmpty());
}

bool ScreenNotices::isSuccess(const QString &source)
{
    QMutexLocker lock(&standingLock);
    return succeeded.contains(source);
}

QList<QPair<QString, QString>> ScreenNotices::standing()
{
    QMutexLocker lock(&standingLock);
    return standingNotices;
}

bool ScreenNotices::echoesLog(const QString &source)
{
    return source == QLatin1String(warningTitle) || source == QLatin1String(errorTitle);
}
