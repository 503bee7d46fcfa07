#include "TimeSource.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex mutex;
QDateTime fixedNow;
}

QDateTime TimeSource::now()
{
    QMutexLocker lock(&mutex);
    if (fixedNow.isValid())
        return fixedNow;
    return QDateTime::currentDateTime();
}

void TimeSource::setNow(const QDateTime &now)
{
    QMutexLocker lock(&mutex);
    fixedNow = now;
}

void TimeSource::advance(qint64 msecs)
{
    QMutexLocker lock(&mutex);
    if (!fixedNow.isValid())
        fixedNow = QDateTime::currentDateTime();
    fixedNow = fixedNow.addMSecs(msecs);
}

void TimeSource::reset()
{
    QMutexLocker lock(&mutex);
    fixedNow = QDateTime();
}

bool TimeSource::isFixed()
{
    QMutexLocker lock(&mutex);
    return fixedNow.isValid();
}
