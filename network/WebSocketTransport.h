#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QWebChannelAbstractTransport>

class QWebSocket;

// One web socket as a web channel transport: each text message is one JSON
// object. It lives as long as its client and takes the socket with it.
class WebSocketTransport : public QWebChannelAbstractTransport
{
    Q_OBJECT

public:
    explicit WebSocketTransport(QWebSocket *socket);
    ~WebSocketTransport() override;

    void sendMessage(const QJsonObject &message) override;
    QWebSocket *socket() const { return m_socket; }

public slots:
    void textMessageReceived(const QString &message);

private:
    // Its parent: gone first when the socket itself is deleted.
    QPointer<QWebSocket> m_socket;
};
