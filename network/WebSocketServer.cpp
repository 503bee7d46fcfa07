/*
 * Accepts web socket clients and treats them in one of two ways. While no route is registered,
 * they join a pool: their messages come out through received, and write and writeText answer one
 * client or broadcast to the pool. Once wait has registered a path, a new client is handed to the
 * WebSocket component stored under its URL path, or refused if there is none. Clients of both
 * kinds are remembered, so a changed accept list can be applied to them later. Compression
 * concerns binary messages only.
 */
#include "WebSocketServer.h"

#include "Object.h"
#include "WebSocket.h"

#include <QDebug>
#include <QWebSocket>

namespace {

// Numbers pooled clients across all servers of the process, for their names.
int g_connectionCounter = 0;

} // namespace

WebSocketServer::WebSocketServer(QObject *parent)
    : QWebSocketServer(QStringLiteral("WebSocketServer"), QWebSocketServer::NonSecureMode, parent)
{
    connect(this, &QWebSocketServer::newConnection, this, &WebSocketServer::processConnections);
}

int WebSocketServer::getPort()
{
    return isListening() ? serverPort() : 0;
}

void WebSocketServer::setPort(int port)
{
    // Compared with the port in use, so asking for 0 on a running server opens a newly chosen
    // port.
    if (isListening() && port == int(serverPort()))
        return;
    // Has to be read before close, after which getPort returns 0 and there would be nothing to
    // fall back to.
    const int previous = getPort();
    // One listener at a time: a new port replaces the old one.
    if (isListening())
        close();
    // Checking the range first keeps the cast from wrapping, as 65537 would turn into port 1.
    if (port < 0 || port > 65535 || !listen(QHostAddress::Any, quint16(port))) {
        qCritical() << objectName() << "Port busy" << port << errorString();
        if (previous > 0)
            listen(QHostAddress::Any, quint16(previous));
        return;
    }
    qInfo().noquote() << objectName() << tr("Otvoren ws port %1").arg(serverPort());
    // Announces the real port, so a request for 0 reports the one the system picked. After a
    // failure the function has already returned without a signal.
    emit portChanged(int(serverPort()));
}

void WebSocketServer::setAcceptList(QString acceptList)
{
    if (acceptList == m_acceptList.text())
        return;
    QString error;
    if (!m_acceptList.set(acceptList, &error))
        qCritical().noquote() << objectName() << error;
    // Clients that connected before the list (or under an earlier one) are
    // held to it as well, pooled or handed to a route.
    for (QWebSocket *s : m_acceptList.dropRefused(m_pool + routedSockets(), objectName())) {
        // removeSocket is meant for pooled clients; a routed one is left to the component that
        // took it.
        if (m_pool.contains(s))
            removeSocket(s);
    }
    emit acceptListChanged(m_acceptList.text());
}

void WebSocketServer::setCompression(bool compression)
{
    if (m_compression == compression)
        return;
    // Applies from the next binary message on. Clients are not told, so both ends have to be set
    // alike.
    m_compression = compression;
    emit compressionChanged(compression);
}

void WebSocketServer::wait(QString path)
{
    // The cast gives null both for a missing object and for one of another class, so one check
    // covers the two.
    auto *port = qobject_cast<WebSocket *>(Object::findObject(path, QStringLiteral("WebSocket")));
    if (!port) {
        qCritical().noquote() << tr("Nije pronadjen objekat %1, klase WebSocket").arg(path);
        return;
    }
    // The path doubles as the key matched against a client's URL path, so the two must be equal,
    // leading slash included. The first entry switches new connections from pooling to routing;
    // clients already pooled stay there.
    m_routes.insert(path, port);
}

void WebSocketServer::processConnections()
{
    while (hasPendingConnections()) {
        QWebSocket *s = nextPendingConnection();
        if (!s)
            break;
        s->setObjectName(QStringLiteral("WS Connection") + QString::number(m_pool.size()));
        // The same limit is passed to uncompress in read, so a small packed message is held to it
        // as well.
        s->setMaxAllowedIncomingMessageSize(quint64(maxMessageSize));
        if (!m_acceptList.admit(s->peerAddress(), objectName())) {
            s->disconnect();
            s->deleteLater();
            continue;
        }
        // From here the socket goes to exactly one place: the pool, a route, or deletion.
        if (m_routes.isEmpty()) {
            qInfo().noquote() << objectName()
                              << tr("Accepted connection from %1 to connection pool of %2 connections")
                                     .arg(s->peerAddress().toString())
                                     .arg(m_pool.size());
            connect(s, &QWebSocket::textMessageReceived, this, &WebSocketServer::readText);
            // The lambda passes the client along explicitly, so read need not ask sender() for it.
            connect(s, &QWebSocket::binaryMessageReceived, this, [this, s](const QByteArray &data) { read(data, s); });
            connect(s, &QWebSocket::disconnected, this, &WebSocketServer::socketDisconnect);
            addSocket(s);
            continue;
        }
        // Decoded before the look-up, so a request for "/a%20b" finds the route "/a b".
        const QString path = s->requestUrl().path(QUrl::FullyDecoded);
        const QPointer<WebSocket> route = m_routes.value(path);
        // Null when the path was not registered or its component has since been destroyed; both
        // are refused.
        if (route) {
            qDebug().noquote() << objectName()
                               << tr("Accepted connection from %1 to %2").arg(s->peerAddress().toString(), path);
            m_routed.removeAll(nullptr);
            // Remembered before the hand-over, so that setAcceptList can still reach the client
            // through routedSockets.
            m_routed.append(s);
            route->setSocket(s);
        } else {
            qWarning().noquote() << tr("Refused connection from %1 to unknown object %2")
                                        .arg(s->peerAddress().toString(), path);
            s->abort();
            s->deleteLater();
        }
    }
}

void WebSocketServer::addSocket(QWebSocket *s)
{
    s->setParent(this);
    // The counter only grows, so names are not reused: the first client is "WebSocketConnection1",
    // and a number stays taken after its client leaves.
    s->setObjectName(QStringLiteral("WebSocketConnection") + QString::number(++g_connectionCounter));
    qDebug() << objectName() << "QWebSocket connected " << s->peerAddress().toString();
    m_pool.append(s);
}

void WebSocketServer::socketDisconnect()
{
    // sender() is set only while a signal is being delivered, so a direct call ends in the warning
    // below.
    auto *s = qobject_cast<QWebSocket *>(sender());
    if (!s) {
        qWarning() << "Disconnected websocket not found";
        return;
    }
    removeSocket(s);
}

void WebSocketServer::removeSocket(QWebSocket *s)
{
    qDebug() << objectName() << "QWebSocket disconnected " << s->peerAddress().toString();
    // Leaves the pool before deletion, so later broadcasts no longer pick it. Deletion is deferred
    // because this usually runs inside the socket's own disconnected signal.
    m_pool.removeAll(s);
    s->deleteLater();
}

void WebSocketServer::readText(QString data)
{
    auto *ws = qobject_cast<QWebSocket *>(sender());
    qDebug().noquote() << (ws ? ws->objectName() : QString()) << " received: \n " + data;
    // Text messages are never compressed: they go out as their UTF-8 bytes.
    emit received(data.toUtf8(), ws);
}

void WebSocketServer::read(QByteArray data, QWebSocket *ws)
{
    // Lets read serve as a plain slot too, with the client taken from the signal's sender.
    if (!ws)
        ws = qobject_cast<QWebSocket *>(sender());
    if (m_compression) {
        bool ok = false;
        QString error;
        data = WebSocket::uncompress(data, maxMessageSize, &ok, &error);
        // A message that does not unpack is dropped whole: nothing is emitted, and the client
        // stays connected.
        if (!ok) {
            qWarning().noquote() << objectName() << QStringLiteral("Poruka odbacena: %1").arg(error);
            return;
        }
    }
    emit received(data, ws);
}

QList<QWebSocket *> WebSocketServer::routedSockets()
{
    // The port that took a client releases it when it goes.
    m_routed.removeAll(nullptr);
    QList<QWebSocket *> sockets;
    for (const QPointer<QWebSocket> &s : qAsConst(m_routed)) {
        // A closed client may exist until its owner deletes it; it is left out because there is no
        // connection left to drop.
        if (s->state() != QAbstractSocket::UnconnectedState)
            sockets.append(s);
    }
    return sockets;
}

QList<QWebSocket *> WebSocketServer::targets(QWebSocket *ws) const
{
    // A snapshot: a client that leaves during a broadcast does not disturb it.
    return ws ? QList<QWebSocket *>{ws} : m_pool;
}

void WebSocketServer::write(QByteArray data, QWebSocket *ws)
{
    // Packed once before the loop, so each target gets identical bytes; the count check and sent
    // then refer to the packed form.
    if (m_compression)
        data = WebSocket::compress(data);
    for (QWebSocket *target : targets(ws)) {
        const qint64 count = target->sendBinaryMessage(data);
        // A short count is only logged, and the remaining targets are still served.
        if (count != data.size())
            qCritical() << objectName() << "Sent " << count << " of " << data.size();
    }
    emit sent(data);
}

void WebSocketServer::writeText(QString data, QWebSocket *ws)
{
    // sendTextMessage counts UTF-8 bytes, not characters: "č" is one character but counts as 2, so
    // the comparison needs the encoded size.
    const QByteArray utf8 = data.toUtf8();
    for (QWebSocket *target : targets(ws)) {
        const qint64 count = target->sendTextMessage(data);
        if (count != utf8.size())
            qCritical() << objectName() << "Sent " << count << " of " << utf8.size();
    }
    emit sent(utf8);
}
