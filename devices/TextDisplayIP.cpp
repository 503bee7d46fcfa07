/*
 * Keeps a TCP connection to a remote display going and sends it the current text as UTF-8 lines.
 * The two timers take turns with the socket's signals: the reconnect timer runs until a connection
 * stands, then the send timer repeats the text, and a disconnection swaps them back. Host and port
 * are read at the next connection attempt, so setting them does not touch an open connection.
 */
#include "TextDisplayIP.h"

#include "TcpSocket.h"

#include <QDebug>
#include <QHostAddress>
#include <QTimer>

TextDisplayIP::TextDisplayIP(QObject *parent)
    : PiDisplay(parent)
    , m_reconnectTimer(new QTimer(this))
    , m_sendTimer(new QTimer(this))
    , m_socket(new TcpSocket(this))
{
    setConnected(false);
    setFeedback(true);
    setInterface(QStringLiteral("TcpSocket"), m_socket);
    // A disconnection before any start() still retries, but never in a
    // tight loop: the period has a default.
    m_reconnectTimer->setInterval(defaultReconnectInterval);
    m_sendTimer->setInterval(sendInterval);
    connect(m_socket, &TcpSocket::connected, this, &TextDisplayIP::onConnected);
    connect(m_socket, &TcpSocket::disconnected, this, &TextDisplayIP::onDisconnected);
    connect(m_socket, &TcpSocket::received, this, &TextDisplayIP::read);
    connect(m_reconnectTimer, &QTimer::timeout, this, &TextDisplayIP::connectToHost);
    connect(this, &PiDisplay::textChanged, this, &TextDisplayIP::sendText);
    connect(m_sendTimer, &QTimer::timeout, this, &TextDisplayIP::sendText);
}

void TextDisplayIP::setPort(int port)
{
    if (port == m_port)
        return;
    m_port = port;
    emit portChanged(port);
}

void TextDisplayIP::setHost(QString host)
{
    if (host == m_host)
        return;
    m_host = host;
    emit hostChanged(host);
}

void TextDisplayIP::start(int timeout)
{
    if (timeout == 0) {
        m_reconnectTimer->stop();
        return;
    }
    // start(timeout) also sets the interval, so the plain start() in onDisconnected retries with
    // the same period. The timer runs before the attempt, so onConnected can stop it however early
    // the connection comes.
    m_reconnectTimer->start(timeout);
    connectToHost();
}

void TextDisplayIP::connectToHost()
{
    // A numeric address only: the sign is never looked up by name.
    m_socket->connectToHost(QHostAddress(m_host), ushort(m_port));
}

void TextDisplayIP::onConnected()
{
    setTextOn(QString());
    setConnected(true);
    qInfo() << objectName() << "Connected";
    m_reconnectTimer->stop();
    m_sendTimer->start();
    repaint();
}

void TextDisplayIP::onDisconnected()
{
    setTextOn(QString());
    setConnected(false);
    qWarning() << objectName() << "Disconnected from " << m_host << m_port;
    m_reconnectTimer->start();
    m_sendTimer->stop();
}

void TextDisplayIP::sendText()
{
    if (connected())
        m_socket->write(text().toUtf8() + '\n');
    else
        qWarning() << objectName() << "Display not connected, unable to write " << text();
    // Restarting counts the 10 s from the last call: a text change at second 7 puts the next
    // repeat at second 17.
    m_sendTimer->start();
}
