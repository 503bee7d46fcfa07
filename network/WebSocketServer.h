#pragma once

#include "AcceptList.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWebSocketServer>

class QWebSocket;
class WebSocket;

// The program's plain (ws://) web-socket server. Without routes it keeps
// every client in its own pool: each message of a pooled client comes out of
// `received` with the client's socket, and `write`/`writeText` answer one
// client or all of them. Once a route is registered with `wait`, each client
// is handed to the WebSocket port registered at the URL path it asked for.
class WebSocketServer : public QWebSocketServer
{
    Q_OBJECT
    Q_PROPERTY(int port READ getPort WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString acceptList READ acceptList WRITE setAcceptList NOTIFY acceptListChanged)
    Q_PROPERTY(int socketCount READ socketCount)
    Q_PROPERTY(bool compression READ compression WRITE setCompression NOTIFY compressionChanged)

public:
    Q_INVOKABLE explicit WebSocketServer(QObject *parent = nullptr);

    QString acceptList() const { return m_acceptList.text(); }
    int socketCount() const { return m_pool.size(); }
    bool compression() const { return m_compression; }
    QList<QWebSocket *> pool() const { return m_pool; }
    // The list as the server applies it, for users that check the client
    // of each message.
    const AcceptList &accepts() const { return m_acceptList; }

    // The largest message a client may send, whole or after decompression.
    static constexpr qint64 maxMessageSize = 16 * 1024 * 1024;

signals:
    void portChanged(int port);
    void sent(QByteArray data);
    void received(QByteArray data, QWebSocket *ws = nullptr);
    void acceptListChanged(QString acceptList);
    void compressionChanged(bool compression);

public slots:
    void wait(QString path);
    void read(QByteArray data, QWebSocket *ws = nullptr);
    void write(QByteArray data, QWebSocket *ws = nullptr);
    void writeText(QString data, QWebSocket *ws = nullptr);
    int getPort();
    void setPort(int port);
    void processConnections();
    void socketDisconnect();
    void setAcceptList(QString acceptList);
    virtual void addSocket(QWebSocket *s);
    virtual void removeSocket(QWebSocket *s);
    void readText(QString data);
    void setCompression(bool compression);

private:
    QList<QWebSocket *> targets(QWebSocket *ws) const;
    // The clients handed to a route that are still there.
    QList<QWebSocket *> routedSockets();

    QMap<QString, QPointer<WebSocket>> m_routes;
    QList<QWebSocket *> m_pool;
    // Handed over, so no longer ours to keep, but still held to the list.
    QList<QPointer<QWebSocket>> m_routed;
    AcceptList m_acceptList;
    bool m_compression = false;
};
