/*
 * Empties a server's queue of pending connections, dropping peers the accept list refuses and
 * announcing the rest as new transports through clientConnected.
 */
#include "WebSocketClientWrapper.h"

#include "AcceptList.h"
#include "WebSocketTransport.h"

#include <QDebug>
#include <QWebSocket>
#include <QWebSocketServer>

WebSocketClientWrapper::WebSocketClientWrapper(QWebSocketServer *server, QObject *parent)
    : QObject(parent)
    , m_server(server)
{
    connect(server, &QWebSocketServer::newConnection, this, &WebSocketClientWrapper::handleNewConnection);
}

void WebSocketClientWrapper::handleNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is drained.
    while (m_server->hasPendingConnections()) {
        QWebSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            return;
        if (m_acceptList && !m_acceptList->admit(socket->peerAddress(), m_server->serverName())) {
            // abort drops the connection without a closing handshake, and a refused peer is not
            // announced.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        emit clientConnected(new WebSocketTransport(socket));
    }
}
