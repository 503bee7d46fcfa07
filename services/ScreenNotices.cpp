#include "ScreenNotices.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace {
QMutex standingLock;
QList<QPair<QString, QString>> standingNotices;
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

void ScreenNotices::post(const QString &source, const QString &text)
{
    {
        QMutexLocker lock(&standingLock);
        for (int i = 0; i < standingNotices.size(); ++i) {
            if (standingNotices.at(i).first == source) {
                standingNotices.removeAt(i);
                break;
            }
        }
        if (!text.isEmpty())
            standingNotices.append({source, text});
    }
    emit instance()->posted(source, text);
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
