#pragma once

#include "AcceptList.h"
#include "Object.h"

#include <QList>
#include <QPointer>
#include <QWebSocket>

class QWebChannel;
class QWebSocketServer;
class WebSocketClientWrapper;

// Publishes chosen components to clients of the web channel protocol (Qt's
// JavaScript client among them) over a plain web socket: a client can read
// their properties, call their slots and follow their signals. Nothing is
// published until `add` names it. It listens on loopback until an accept
// list names the peers that may reach the published components.
class WebChannelServer : public Object
{
    Q_OBJECT
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString acceptList READ acceptList WRITE setAcceptList NOTIFY acceptListChanged)

public:
    Q_INVOKABLE explicit WebChannelServer(QObject *parent = nullptr);
    ~WebChannelServer() override;

    int port() const { return m_port; }
    QString acceptList() const { return m_acceptList.text(); }
    // The port actually listened on (the one asked for, unless that was 0).
    int listeningPort() const;

signals:
    void portChanged(int port);
    void acceptListChanged(QString acceptList);

public slots:
    void add(QString path, QString name);
    void setPort(int port);
    void setAcceptList(QString acceptList);

private:
    bool listen(int port);

    // The connected clients, held to a list set after they came.
    QList<QPointer<QWebSocket>> m_clients;
    int m_port = 0;
    QWebSocketServer *m_server = nullptr;
    WebSocketClientWrapper *m_clientWrapper = nullptr;
    QWebChannel *m_channel = nullptr;
    AcceptList m_acceptList;
};
