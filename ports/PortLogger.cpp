/*
 * Writes a port's two directions of traffic as timed text. setPort() connects the logger, names
 * the file and moves the logger to a new thread; from then on chunks emitted in other threads
 * arrive queued and are formatted and written there, through logChunk().
 */
#include "PortLogger.h"

#include "TimeSource.h"
#include "TrafficFormat.h"

#include <QDebug>
#include <QDir>
#include <QThread>

PortLogger::PortLogger(QObject *parent)
    : LogFileWriter(parent)
{
}

void PortLogger::setPort(QString port)
{
    if (m_port == port)
        return;
    // Once the logger has moved to its own thread it cannot be moved again.
    if (m_thread) {
        qWarning() << objectName() << "Logger je vec vezan za" << m_port << ", ne moze na" << port;
        return;
    }
    QObject *device = Object::findObject(port);
    if (!device) {
        qCritical() << objectName() << "Nije pronadjen objekat" << port;
        return;
    }
    connect(device, SIGNAL(received(QByteArray)), this, SLOT(received(QByteArray)));
    connect(device, SIGNAL(sent(QByteArray)), this, SLOT(sent(QByteArray)));

    m_thread = new QThread;
    m_thread->setObjectName(objectName());
    const QDateTime now = TimeSource::now();
    // The name is appended after the time is formatted, so letters in it are not taken for date
    // codes.
    setLogFile(QDir::currentPath() + QStringLiteral("/log/") + now.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss("))
               + device->objectName() + QStringLiteral(").log"));
    moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);

    // Set last, so after a failed lookup the same name can be tried again.
    m_port = port;
    emit portChanged(port);
}

void PortLogger::setTimeout(int timeout)
{
    if (m_timeout == timeout)
        return;
    m_timeout = timeout;
    emit timeoutChanged(timeout);
}

void PortLogger::setFormat(int format)
{
    if (m_format == format)
        return;
    m_format = format;
    emit formatChanged(format);
}

void PortLogger::received(QByteArray pkt)
{
    logChunk(pkt, true);
}

void PortLogger::sent(QByteArray pkt)
{
    logChunk(pkt, false);
}

void PortLogger::logChunk(const QByteArray &pkt, bool received)
{
    const QDateTime now = TimeSource::now();
    (received ? m_receivedTime : m_sentTime) = now;
    QString text = TrafficFormat::render(pkt, m_format, received);
    QDateTime &previous = received ? m_previousReceived : m_previousSent;
    // A received chunk after a sent one, or the reverse, starts a new line even within the
    // timeout. Two received chunks 10 ms apart with a timeout of 50 share a line, as the time
    // header, which carries the line break, is left out for the second.
    const bool directionChanged = received ? m_lastWasSent : !m_lastWasSent;
    if (TrafficFormat::gapExceeded(previous, now, m_timeout) || directionChanged) {
        text.prepend(now.toString(received ? QStringLiteral("\r\nyyyy-MM-dd HH:mm:ss.zzz <- ")
                                            : QStringLiteral("\r\nyyyy-MM-dd HH:mm:ss.zzz -> ")));
    }
    previous = now;
    write(text);
    m_lastWasSent = !received;
}
