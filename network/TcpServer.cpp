#include "TcpServer.h"

#include <QDebug>
#include <QTcpSocket>

TcpServer::TcpServer(QObject *parent)
    : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, &TcpServer::processConnections);
}

QString TcpServer::acceptList() const
{
    QStringList parts;
    for (const QHostAddress &a : m_acceptList)
        parts.append(a.toString());
    return parts.join(',');
}

void TcpServer::setListenAddress(const QString &address)
{
    QHostAddress parsed(address);
    m_listenAddress = parsed.isNull() ? QHostAddress(QHostAddress::Any) : parsed;
}

void TcpServer::read(QByteArray data)
{
    emit received(data);
}

void TcpServer::write(QByteArray data)
{
    const QList<QTcpSocket *> sockets = m_sockets;
    for (QTcpSocket *s : sockets) {
        s->write(data);
        s->flush();
    }
    emit sent(data);
}

int TcpServer::getPort()
{
    return isListening() ? serverPort() : 0;
}

void TcpServer::setPort(int port)
{
    listen(m_listenAddress, quint16(port));
    if (isListening())
        emit portChanged(port);
}

void TcpServer::processConnections()
{
    while (hasPendingConnections()) {
        QTcpSocket *s = nextPendingConnection();
        if (!s)
            break;
        const QString list = acceptList();
        if (!list.isEmpty()) {
            // IPv4 clients of a dual-stack listener show up v4-mapped.
            bool allowed = false;
            for (const QHostAddress &a : qAsConst(m_acceptList)) {
                if (a.isEqual(s->peerAddress(), QHostAddress::TolerantConversion)) {
                    allowed = true;
                    break;
                }
            }
            if (!allowed) {
                qCritical() << objectName() << "Connection refused " << s->peerAddress().toString()
                            << "not in accept list, accepted " << list;
                s->disconnect();
                s->deleteLater();
                continue;
            }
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
    if (acceptList == this->acceptList())
        return;
    m_acceptList.clear();
    for (const QString &part : acceptList.split(','))
        m_acceptList.append(QHostAddress(part));
    emit acceptListChanged(this->acceptList());
}

void TcpServer::socketReadyRead()
{
    auto *s = qobject_cast<QTcpSocket *>(sender());
    if (!s) {
        qWarning() << "ERROR Y";
        return;
    }
    read(s->readAll());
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
    s->deleteLater();
}
