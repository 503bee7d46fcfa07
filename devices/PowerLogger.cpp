/*
 * Writes a fixed value through setValueOn() on each timeout of a timer that setInterval() creates
 * and controls.
 */
#include "PowerLogger.h"

#include <QTimer>

PowerLogger::PowerLogger()
    : ValueLogger(QString(), QVariant(), true)
{
}

PowerLogger::~PowerLogger()
{
    // The timer has no parent, so it is deleted here; deleting null does nothing.
    delete m_timer;
}

int PowerLogger::interval() const
{
    return m_timer ? m_timer->interval() : 0;
}

void PowerLogger::setInterval(int interval)
{
    if (interval < 0) {
        setLastError(QStringLiteral("Interval ne moze biti negativan: %1").arg(interval));
        return;
    }
    if (!m_timer) {
        m_timer = new QTimer;
        m_timer->setSingleShot(false);
        connect(m_timer, &QTimer::timeout, this, &PowerLogger::setValueOn);
    }
    if (interval == m_timer->interval())
        return;
    if (interval != 0) {
        m_timer->start(interval);
    } else {
        m_timer->stop();
        // stop() keeps the old interval. Without this line interval() would not return to 0, and
        // setting the same period again would not restart the timer.
        m_timer->setInterval(0);
    }
    emit intervalChanged(interval);
}

void PowerLogger::setValueOn()
{
    setValue(220);
}
