#pragma once

#include "PiDisplay.h"

class QTimer;
class TcpSocket;

// A remote sign reached directly over TCP: its own socket (interface
// "TcpSocket"), connecting and reconnecting by itself once started, each
// text sent as one line and repeated every 10 s while connected. textOn
// comes only from the sign's answers and is cleared at every connection
// change.
class TextDisplayIP : public PiDisplay
{
    Q_OBJECT
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)

public:
    Q_INVOKABLE explicit TextDisplayIP(QObject *parent = nullptr);

    static constexpr int sendInterval = 10000;
    static constexpr int defaultReconnectInterval = 10000;

    using PortInterface::setPort;
    int port() const { return m_port; }
    QString host() const { return m_host; }

    TcpSocket *socket() const { return m_socket; }
    QTimer *reconnectTimer() const { return m_reconnectTimer; }
    QTimer *sendTimer() const { return m_sendTimer; }

signals:
    void portChanged(int port);
    void hostChanged(QString host);

public slots:
    void setPort(int port);
    void setHost(QString host);
    // timeout ≠ 0: connect now and every timeout ms until connected (also
    // after each disconnection); 0: stop the attempts under way, an open
    // connection stays.
    void start(int timeout = 10000);
    void connectToHost();
    void onConnected();
    void onDisconnected();
    void sendText();

private:
    int m_port = 4001;
    QString m_host;
    QTimer *m_reconnectTimer;
    QTimer *m_sendTimer;
    TcpSocket *m_socket;
};
