/*
 * Wraps a client socket and holds back writes made before it is connected. write() starts a
 * connection when the socket is idle, puts the bytes in m_pending and returns 0; onConnected()
 * later sends them in one piece. A disconnect, or an error outside the connected state, discards
 * what is held. Incoming bytes go from tcpReadyRead() through read() to received().
 */
#include "TcpSocket.h"

#include <QDebug>
#include <QMetaEnum>

TcpSocket::TcpSocket(QObject *parent)
    : QObject(parent)
    , m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::readyRead, this, &TcpSocket::tcpReadyRead);
    connect(m_socket, &QTcpSocket::connected, this, &TcpSocket::onConnected);
    connect(m_socket, &QTcpSocket::disconnected, this, &TcpSocket::disconnected);
    // A connection that never comes up must not keep old bytes for the next one.
    connect(m_socket, &QTcpSocket::disconnected, this, &TcpSocket::dropPending);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            dropPending();
    });
}

TcpSocket::TcpSocket()
    : TcpSocket(nullptr)
{
}

TcpSocket::~TcpSocket()
{
    delete m_socket;
}

void TcpSocket::setPort(int port)
{
    if (m_port == port)
        return;
    m_port = port;
    emit portChanged(port);
}

void TcpSocket::setAddress(QString address)
{
    if (m_address == address)
        return;
    m_address = address;
    emit addressChanged(address);
}

void TcpSocket::tcpReadyRead()
{
    const QByteArray data = m_socket->readAll();
    if (!data.isEmpty())
        read(data);
}

void TcpSocket::connectToHost(QHostAddress address, ushort port)
{
    qDebug() << objectName() << "Connecting to " << address << port;
    // Kept so that a later reconnect from write() or waitForConnected() goes to the same host and
    // port.
    setAddress(address.toString());
    setPort(port);
    if (m_socket->state() == QAbstractSocket::ConnectingState) {
        qWarning() << objectName() << "Aborting previous connection atempt " << address << port;
        m_socket->abort();
    }
    m_socket->connectToHost(address, port, QIODevice::ReadWrite);
}

void TcpSocket::read(const QByteArray &data)
{
    emit received(data);
}

qint64 TcpSocket::write(const QByteArray &data)
{
    // Connecting is asynchronous, so this same call normally goes on to queue its bytes below.
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        m_socket->connectToHost(m_address, quint16(m_port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);

    if (m_socket->state() == QAbstractSocket::ConnectedState) {
        // A peer that stops reading must not make the send queue grow forever.
        if (m_socket->bytesToWrite() + data.size() > maxQueued) {
            qCritical() << objectName() << "Write refused, peer is not taking data" << m_socket->bytesToWrite();
            return 0;
        }
        const qint64 written = m_socket->write(data);
        if (written < 0) {
            qCritical() << objectName() << "Write failed" << m_socket->errorString();
            return 0;
        }
        emit sent(data.left(int(written)));
        return written;
    }

    // Bytes already held stay when a new write is refused: with 1,048,000 waiting, 576 more fit
    // and 577 do not.
    if (m_pending.size() + data.size() > maxPending) {
        qWarning() << objectName() << "Write ignored, port not connected, state" << stateName();
        return 0;
    }
    // Kept until the connection stands; nothing has gone out yet.
    qWarning() << objectName() << "Write delayed, port not connected, state" << stateName();
    m_pending.append(data);
    // A return of 0 covers both refused and held bytes; sent() tells when held ones go out.
    return 0;
}

void TcpSocket::waitForConnected()
{
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        m_socket->connectToHost(m_address, quint16(m_port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    // Blocks the calling thread for up to 30 seconds. The outcome is not returned, so a caller has
    // to look at the socket's state.
    m_socket->waitForConnected(30000);
}

void TcpSocket::start()
{
    connectToHost(QHostAddress(m_address), ushort(m_port));
}

void TcpSocket::onConnected()
{
    if (!m_pending.isEmpty()) {
        const QByteArray data = m_pending;
        // Emptied before sent() is emitted, so a handler that calls write() or pendingBytes()
        // finds no bytes that were already handed over.
        m_pending.clear();
        const qint64 written = m_socket->write(data);
        if (written > 0)
            emit sent(data.left(int(written)));
        else
            qCritical() << objectName() << "Write failed" << m_socket->errorString();
    }
    // Comes after the held bytes, so whatever a connected() handler writes follows them in order.
    emit connected();
}

void TcpSocket::dropPending()
{
    if (m_pending.isEmpty())
        return;
    qWarning() << objectName() << "Write ignored, port not connected, state" << stateName()
               << m_pending.size();
    m_pending.clear();
}

QString TcpSocket::stateName() const
{
    return QString::fromLatin1(QMetaEnum::fromType<QAbstractSocket::SocketState>().valueToKey(m_socket->state()));
}
