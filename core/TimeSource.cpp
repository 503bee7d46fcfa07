/*
 * Answers with the system clock unless a fixed time is set. The mutex guards the fixed time, and
 * the atomic flag mirrors whether it is valid, so currentMSecsSinceEpoch() can skip the lock while
 * nothing is pinned.
 */
#include "TimeSource.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace {
QMutex mutex;
QDateTime fixedNow;
// Read without the lock on every log line: a running program never pins it.
std::atomic<bool> pinned{false};
}

QDateTime TimeSource::now()
{
    QMutexLocker lock(&mutex);
    if (fixedNow.isValid())
        return fixedNow;
    return QDateTime::currentDateTime();
}

qint64 TimeSource::currentMSecsSinceEpoch()
{
    if (pinned.load(std::memory_order_acquire)) {
        QMutexLocker lock(&mutex);
        // Checked again under the lock, since reset() may have run after the flag was read.
        if (fixedNow.isValid())
            return fixedNow.toMSecsSinceEpoch();
    }
    return QDateTime::currentMSecsSinceEpoch();
}

void TimeSource::setNow(const QDateTime &now)
{
    QMutexLocker lock(&mutex);
    fixedNow = now;
    pinned = fixedNow.isValid();
}

void TimeSource::advance(qint64 msecs)
{
    QMutexLocker lock(&mutex);
    if (!fixedNow.isValid())
        fixedNow = QDateTime::currentDateTime();
    fixedNow = fixedNow.addMSecs(msecs);
    pinned = true;
}

void TimeSource::reset()
{
    QMutexLocker lock(&mutex);
    fixedNow = QDateTime();
    pinned = false;
}

bool TimeSource::isFixed()
{
    QMutexLocker lock(&mutex);
    return fixedNow.isValid();
}
