/*
 * Fires at a set time of day by arming a single-shot timer with the milliseconds left, and arms it
 * again on each timeout. A delay, set after the time, is the clock time that ends a period begun
 * at the set time; setting it inside that period starts the timer with insidePeriodDelay instead.
 */
#include "TimerAt.h"

#include "TimeSource.h"

#include <QDebug>

TimerAt::TimerAt(QObject *parent)
    : Timer(parent)
{
    setSingleShot(true);
    // Connected first, so the next day is armed before any configured receiver runs.
    connect(this, &QTimer::timeout, this, &TimerAt::scheduleNext);
}

int TimerAt::msecsUntil(const QTime &now, const QTime &time)
{
    int ms = now.msecsTo(time);
    // A time already passed today means tomorrow's: from 23:00 to 01:00 is -22 h, and dayMsecs
    // moves it past midnight.
    if (ms < 0)
        ms += dayMsecs;
    return ms;
}

bool TimerAt::insidePeriod(const QTime &now, const QTime &time, const QTime &delay)
{
    // Both spans are wrapped, so a period may cross midnight: from 22:00 to 06:00 at 01:00, 3 h of
    // 8 h have elapsed. Equal times give an empty period.
    int elapsed = time.msecsTo(now);
    if (elapsed < 0)
        elapsed += dayMsecs;
    int period = time.msecsTo(delay);
    if (period < 0)
        period += dayMsecs;
    return elapsed < period;
}

int TimerAt::firstDelay(const QTime &now, const QTime &time, const QTime &delay)
{
    return insidePeriod(now, time, delay) ? insidePeriodDelay : msecsUntil(now, time);
}

void TimerAt::scheduleNext()
{
    if (m_time.isNull())
        return;
    const int ms = msecsUntil(TimeSource::currentTime(), m_time);
    start(ms);
    qDebug() << objectName() << "zakazujem tajmer za " << QTime(0, 0).addMSecs(ms).toString("HH:mm:ss.zzz");
}

void TimerAt::setTime(QTime time)
{
    qDebug() << objectName() << "podesava se vrijeme na " << time;
    if (time == m_time)
        return;
    m_time = time;
    if (time.isValid())
        scheduleNext();
    emit timeChanged(time);
}

void TimerAt::setDelay(QTime delay)
{
    if (delay == m_delay)
        return;
    m_delay = delay;
    if (m_time.isNull()) {
        qCritical() << objectName() << " Prvo treba podesiti time, pa zatim delay";
    } else {
        if (insidePeriod(TimeSource::currentTime(), m_time, delay))
            start(insidePeriodDelay);
        else
            scheduleNext();
    }
    emit delayChanged(delay);
}
