#pragma once

#include <QObject>

class AcceptList;
class QWebSocketServer;
class WebSocketTransport;

// Turns each new connection of a web-socket server into a web channel
// transport, after checking the peer against the accept list it is given.
class WebSocketClientWrapper : public QObject
{
    Q_OBJECT

public:
    WebSocketClientWrapper(QWebSocketServer *server, QObject *parent = nullptr);

    // Not owned; null admits every peer that reaches the server.
    void setAcceptList(const AcceptList *acceptList) { m_acceptList = acceptList; }

signals:
    void clientConnected(WebSocketTransport *client);

public slots:
    void handleNewConnection();

private:
    QWebSocketServer *m_server;
    const AcceptList *m_acceptList = nullptr;
};
