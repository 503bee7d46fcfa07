/*
 * Lets code block on a timer in a nested event loop that timeout or stopWaiting() ends.
 */
#include "Timer.h"

#include <QDebug>
#include <QEventLoop>

Timer::Timer(QObject *parent)
    : QTimer(parent)
{
}

void Timer::setActive(bool active)
{
    if (active)
        start();
    else
        stop();
}

void Timer::wait()
{
    if (!m_waitLoop) {
        // Created once and reused, so quit is connected only once.
        m_waitLoop = new QEventLoop(this);
        connect(this, &QTimer::timeout, m_waitLoop, &QEventLoop::quit);
    }
    // The timer stays single-shot after the wait.
    setSingleShot(true);
    start();
    m_waitLoop->exec();
}

void Timer::stopWaiting()
{
    if (!m_waitLoop) {
        qWarning() << objectName() << "funkcija stopWaiting nije izvrsena jer cekanje nije pokrenuto";
        return;
    }
    m_waitLoop->quit();
}
