#pragma once

#include "Timer.h"

#include <QTime>

// A daily timer: fires at `time` every day and, when configured inside the
// period from `time` to `delay`, shortly after start-up as well.
class TimerAt : public Timer
{
    Q_OBJECT
    Q_PROPERTY(QTime time READ getTime WRITE setTime NOTIFY timeChanged)
    Q_PROPERTY(QTime delay READ getDelay WRITE setDelay NOTIFY delayChanged)

public:
    Q_INVOKABLE explicit TimerAt(QObject *parent = nullptr);

    static constexpr int dayMsecs = 86400000;
    static constexpr int insidePeriodDelay = 10000;

    // Milliseconds from now until the next occurrence of time (0 means now).
    static int msecsUntil(const QTime &now, const QTime &time);
    static bool insidePeriod(const QTime &now, const QTime &time, const QTime &delay);
    // The first delay after configuration: short when now lies inside the
    // period that began at time and ends at delay, else until time.
    static int firstDelay(const QTime &now, const QTime &time, const QTime &delay);

signals:
    void delayChanged(QTime delay);
    void timeChanged(QTime time);

public slots:
    void scheduleNext();
    void setTime(QTime time);
    void setDelay(QTime delay);
    QTime getTime() const { return m_time; }
    QTime getDelay() const { return m_delay; }

private:
    QTime m_time;
    QTime m_delay;
};
