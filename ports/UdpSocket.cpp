/*
 * Exchanges datagrams with one configured address, using the same port number for listening and
 * sending. setPort() builds and binds a fresh QUdpSocket, whose readyRead drives fetchData(); that
 * drains the queue, filters by sender if asked, and passes each datagram to read().
 */
#include "UdpSocket.h"

#include <QDebug>

UdpSocket::UdpSocket(QObject *parent)
    : QObject(parent)
{
}

UdpSocket::UdpSocket()
    : UdpSocket(nullptr)
{
}

void UdpSocket::setPort(int port)
{
    if (m_port == port)
        return;
    // A listener may change the port from inside this socket's own delivery.
    if (m_socket) {
        // Signals are cut first so the old socket cannot call back, and deletion is deferred
        // because fetchData() may still be using it further up the stack.
        m_socket->disconnect(this);
        m_socket->close();
        m_socket->deleteLater();
    }
    m_socket = new QUdpSocket(this);
    connect(m_socket, SIGNAL(readyRead()), this, SLOT(fetchData()));
    if (!m_socket->bind(QHostAddress::Any, quint16(port))) {
        qCritical() << objectName() << " greska podizanja udp servera na portu " << port;
        return;
    }
    m_port = port;
    emit portChanged(port);
}

void UdpSocket::setAddress(QString address)
{
    if (m_address == address)
        return;
    m_address = address;
    emit addressChanged(address);
}

void UdpSocket::setPeerOnly(bool peerOnly)
{
    if (m_peerOnly == peerOnly)
        return;
    m_peerOnly = peerOnly;
    emit peerOnlyChanged(peerOnly);
}

void UdpSocket::fetchData()
{
    QUdpSocket *socket = m_socket;
    if (!socket)
        return;
    const QHostAddress peer(m_address);
    // A listener reached through read() may call setPort(). The comparison then ends the loop
    // before the replaced socket is touched again.
    while (socket == m_socket && socket->hasPendingDatagrams()) {
        const qint64 size = socket->pendingDatagramSize();
        // The pending size can be -1 on failure, which must not become an array length.
        QByteArray data(int(qMax<qint64>(size, 0)), Qt::Uninitialized);
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 got = socket->readDatagram(data.data(), data.size(), &sender, &senderPort);
        if (got < 0)
            continue;
        data.resize(int(got));
        if (m_peerOnly && !sender.isEqual(peer, QHostAddress::ConvertV4MappedToIPv4)) {
            qWarning() << objectName() << "Datagram from a foreign host dropped" << sender.toString() << senderPort;
            continue;
        }
        read(data);
    }
}

void UdpSocket::read(const QByteArray &data)
{
    emit received(data);
}

qint64 UdpSocket::write(const QByteArray &data)
{
    if (!m_socket)
        return 0;
    const QHostAddress peer(m_address);
    // QHostAddress parses only literal addresses, so a host name gives a null peer and takes the
    // failure path.
    const qint64 written = peer.isNull() ? -1 : m_socket->writeDatagram(data, peer, quint16(m_port));
    if (written < 0) {
        qCritical() << objectName() << "Datagram not sent to" << m_address << m_port << m_socket->errorString();
        return 0;
    }
    emit sent(data.left(int(written)));
    return written;
}
