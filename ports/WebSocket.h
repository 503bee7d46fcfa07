#pragma once

#include "Port.h"

#include <QAbstractSocket>
#include <QWebSocket>

class QTimer;

// A port over one web-socket connection. As a client it opens its own
// socket to `address` and reconnects 5 seconds after a drop; on the server
// side it adopts a socket handed over by the web-socket server and lets it
// go when the peer leaves. Each write is one binary message holding a
// 4-byte big-endian length and a zlib stream.
class WebSocket : public Port
{
    Q_OBJECT
    Q_PROPERTY(QWebSocket *socket READ socket WRITE setSocket NOTIFY socketChanged)

public:
    Q_INVOKABLE explicit WebSocket(QObject *parent);
    Q_INVOKABLE WebSocket();
    ~WebSocket() override;

    QWebSocket *socket() const { return m_socket; }

    // The largest message, and the largest size a length prefix may claim.
    static constexpr qint64 maxMessage = 16 * 1024 * 1024;
    static QByteArray compress(const QByteArray &data);
    // Null with the reason in *error when the message is not in the framing,
    // is damaged, or would grow past `limit`.
    static QByteArray uncompress(const QByteArray &message, qint64 limit, bool *ok, QString *error);

signals:
    void socketChanged(QWebSocket *socket);

public slots:
    void onError(QAbstractSocket::SocketError error);
    void textReceived(QString message);
    void dataReceived(QByteArray data);
    qint64 write(const QByteArray &data) override;
    void open() override;
    void close() override;
    void setSocket(QWebSocket *socket);
    void stateChanged(QAbstractSocket::SocketState state);

private:
    QWebSocket *m_socket = nullptr;
    bool m_ownSocket = false;
    QTimer *m_reopenTimer = nullptr;
    QTimer *m_pingTimer = nullptr;
};
