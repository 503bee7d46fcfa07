/*
 * Accepts TCP clients, keeps those the accept list admits in m_sockets and passes their bytes on
 * as signals. A new connection runs processConnections, which ties the socket to socketReadyRead
 * and socketDisconnect; the latter leads to removeSocket, where the socket is forgotten and
 * deleted. setPort opens the port on the address that effectiveListenAddress picks, and
 * setAcceptList can move a listening server to another address. HttpServer and HttpMessageServer
 * override socketReadyRead to read requests their own way.
 */
#include "TcpServer.h"

#include <QDebug>
#include <QTcpSocket>

TcpServer::TcpServer(QObject *parent)
    : QTcpServer(parent)
{
    // Clients travel in signals that queued connections carry.
    qRegisterMetaType<QTcpSocket *>("QTcpSocket*");
    connect(this, &QTcpServer::newConnection, this, &TcpServer::processConnections);
}

void TcpServer::setListenAddress(const QString &address)
{
    // Only stored: a server already listening moves at the next setPort. Text that is no address
    // gives a null one, and effectiveListenAddress then chooses as if none were set.
    m_listenAddress = QHostAddress(address);
}

QHostAddress TcpServer::effectiveListenAddress() const
{
    if (!m_listenAddress.isNull())
        return m_listenAddress;
    if (m_loopbackUnlessAcceptList && m_acceptList.isEmpty())
        return QHostAddress(QHostAddress::LocalHost);
    return QHostAddress(QHostAddress::Any);
}

void TcpServer::read(QByteArray data)
{
    emit received(data);
}

void TcpServer::write(QByteArray data)
{
    // A copy, because a failing write can end in removeSocket, which changes m_sockets during the
    // loop. The sockets themselves outlive the loop, as removeSocket uses deleteLater.
    const QList<QTcpSocket *> sockets = m_sockets;
    for (QTcpSocket *s : sockets) {
        s->write(data);
        s->flush();
    }
    emit sent(data);
}

bool TcpServer::writeTo(QByteArray data, QTcpSocket *socket)
{
    // Callers keep the client in a QPointer, so a client that has gone
    // arrives as null; one still closing is not written to either.
    if (!socket || !m_sockets.contains(socket) || socket->state() != QAbstractSocket::ConnectedState) {
        qWarning() << objectName() << "Klijent nije povezan, odgovor nije poslat" << data.size();
        return false;
    }
    socket->write(data);
    socket->flush();
    emit sent(data);
    return true;
}

int TcpServer::getPort()
{
    return isListening() ? serverPort() : 0;
}

bool TcpServer::listenOn(const QHostAddress &address, int port)
{
    if (port < 0 || port > 65535) {
        qCritical().noquote() << objectName() << QStringLiteral("Neispravan port %1").arg(port);
        return false;
    }
    // Noted before close, after which the port and address can no longer be asked for.
    const int previous = getPort();
    const QHostAddress previousAddress = serverAddress();
    // A server listens once: a new port (or address) closes the old one first.
    if (isListening())
        close();
    if (listen(address, quint16(port)))
        return true;
    qCritical().noquote() << objectName()
                          << QStringLiteral("Port %1 nije otvoren: %2").arg(port).arg(errorString());
    // Keep serving where it did before.
    if (previous > 0)
        listen(previousAddress, quint16(previous));
    return false;
}

void TcpServer::setPort(int port)
{
    const QHostAddress address = effectiveListenAddress();
    if (isListening() && port == int(serverPort()) && serverAddress() == address)
        return;
    // Port 0 lets the system choose, so the signal carries the port really opened.
    if (listenOn(address, port))
        emit portChanged(int(serverPort()));
}

void TcpServer::processConnections()
{
    while (hasPendingConnections()) {
        QTcpSocket *s = nextPendingConnection();
        if (!s)
            break;
        if (!m_acceptList.admit(s->peerAddress(), objectName())) {
            // This cuts the signal connections, not the network one, which ends when the socket is
            // deleted.
            s->disconnect();
            s->deleteLater();
            continue;
        }
        qDebug() << objectName() << "Connection accepted, from " << s->peerAddress().toString();
        connect(s, &QTcpSocket::readyRead, this, &TcpServer::socketReadyRead);
        connect(s, &QTcpSocket::disconnected, this, &TcpServer::socketDisconnect);
        addSocket(s);
    }
}

void TcpServer::socketDisconnect()
{
    auto *s = qobject_cast<QTcpSocket *>(sender());
    if (!s) {
        qWarning() << "Disconnected socket not found";
        return;
    }
    removeSocket(s);
}

void TcpServer::setAcceptList(QString acceptList)
{
    if (acceptList == m_acceptList.text())
        return;
    // Taken before the list changes, since an empty or filled list can decide between loopback and
    // all interfaces.
    const QHostAddress before = effectiveListenAddress();
    QString error;
    if (!m_acceptList.set(acceptList, &error))
        qCritical().noquote() << objectName() << error;
    // Clients that connected before the list (or under an earlier one) are
    // held to it as well.
    for (QTcpSocket *s : m_acceptList.dropRefused(m_sockets, objectName())) {
        // A client whose disconnect has already run removeSocket is no longer in m_sockets and
        // must not be removed twice.
        if (m_sockets.contains(s))
            removeSocket(s);
    }
    emit acceptListChanged(m_acceptList.text());
    // A server kept to loopback opens up once peers are named, and back.
    if (isListening() && effectiveListenAddress() != before)
        listenOn(effectiveListenAddress(), serverPort());
}

void TcpServer::socketReadyRead()
{
    auto *s = qobject_cast<QTcpSocket *>(sender());
    if (!s) {
        qWarning() << "ERROR Y";
        return;
    }
    const QByteArray data = s->readAll();
    // The client goes along here, so that a receiver can answer it with writeTo; read then sends
    // the same bytes without it.
    emit receivedFrom(data, s);
    read(data);
}

void TcpServer::addSocket(QTcpSocket *s)
{
    qDebug() << objectName() << "Socket connected " << s->peerAddress().toString();
    m_sockets.append(s);
}

void TcpServer::removeSocket(QTcpSocket *s)
{
    qDebug() << objectName() << "Socket disconnected " << s->peerAddress().toString();
    m_sockets.removeAll(s);
    // Not deleted at once, as this can run inside the socket's own disconnected signal.
    s->deleteLater();
}
