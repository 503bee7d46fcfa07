/*
 * Passes bytes through a pair of signals and tracks an open flag, on which subclasses and linked
 * ports build. With an agent attached, what the agent receives enters read() and leaves as
 * `received`, while write() leaves as `sent` and enters the agent's write(). Open state has one
 * gate, setIsOpen(), which also drives the optional reopen timer.
 */
#include "Port.h"

#include <QDebug>
#include <QTimer>

Port::Port(QObject *parent)
    : Object(parent)
{
}

void Port::setActive(int active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged(active);
}

void Port::setLog(bool log)
{
    if (m_log == log)
        return;
    m_log = log;
    emit logChanged(log);
}

void Port::setOwner(QObject *owner)
{
    Q_UNUSED(owner)
}

void Port::setAgent(Port *agent)
{
    if (!agent)
        return;
    connect(agent, &Port::disconnected, this, &Port::disconnected);
    connect(agent, &Port::connected, this, &Port::connected);
    connect(agent, &Port::isOpenChanged, this, &Port::setIsOpen);
    // Through the meta-object, so subclasses that override read/write are
    // reached whatever thread they live in.
    connect(agent, SIGNAL(received(QByteArray)), this, SLOT(read(QByteArray)), Qt::UniqueConnection);
    connect(this, SIGNAL(sent(QByteArray)), agent, SLOT(write(QByteArray)), Qt::UniqueConnection);
    // `isOpenChanged` tells only of later changes, so an agent that is already open has to be
    // copied once here.
    setIsOpen(agent->isOpen());
}

void Port::setIsOpen(bool open)
{
    if (open) {
        if (m_reopenTimer)
            m_reopenTimer->stop();
        if (m_isOpen)
            return;
        // The flag changes before the signals go out, so a slot that asks isOpen() gets the new
        // state.
        m_isOpen = true;
        emit connected();
        emit isOpenChanged(true);
        return;
    }
    // A failed open attempt lands here too and restarts the countdown.
    if (m_reopenTimer)
        m_reopenTimer->start();
    if (!m_isOpen)
        return;
    m_isOpen = false;
    emit disconnected();
    emit isOpenChanged(false);
}

void Port::setAddress(QString address)
{
    if (m_address == address)
        return;
    m_address = address;
    emit addressChanged(address);
}

qint64 Port::write(const QByteArray &data)
{
    emit sent(data);
    return data.size();
}

void Port::read(const QByteArray &data)
{
    emit received(data);
}

void Port::open()
{
    setIsOpen(true);
}

void Port::close()
{
    setIsOpen(false);
}

void Port::setReopenTimeout(int ms)
{
    if (!m_reopenTimer) {
        m_reopenTimer = new QTimer(this);
        connect(m_reopenTimer, &QTimer::timeout, this, &Port::open);
    }
    // The timer repeats: with 5000 ms a closed port calls open() every five seconds until
    // setIsOpen(true) stops it. A port that is open now gets its countdown started when it closes.
    m_reopenTimer->setInterval(ms);
    m_reopenTimer->setSingleShot(false);
    if (!m_isOpen)
        m_reopenTimer->start();
}

void Port::setAgentCode(QString code)
{
    auto *agent = qobject_cast<Port *>(Object::findObject(code, QStringLiteral("Port")));
    if (!agent) {
        qCritical() << "Nije pronadjen port (agent) sa sifrom " << code;
        return;
    }
    setAgent(agent);
}
