/*
 * A timer on the calling thread moves the clock, so it advances only while `work` processes
 * events.
 */
#include "RunningClock.h"

#include "TimeSource.h"

#include <QTimer>

void withRunningClock(QDateTime &now, const std::function<void()> &work)
{
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&now] {
        now = now.addSecs(1);
        TimeSource::setNow(now);
    });
    clock.start(20);
    work();
    clock.stop();
}
