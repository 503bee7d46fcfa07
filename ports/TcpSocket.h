#pragma once

#include "PortInterface.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>

// TCP client carrying the byte stream of a device behind a network gateway.
// Bytes written before the connection stands are kept (bounded) and go out
// as soon as it does, so a first write is not lost.
class TcpSocket : public QObject, public PortInterface
{
    Q_OBJECT
    Q_INTERFACES(PortInterface)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)

public:
    Q_INVOKABLE explicit TcpSocket(QObject *parent);
    Q_INVOKABLE TcpSocket();
    ~TcpSocket() override;

    using PortInterface::setPort;

    // Bytes kept while the connection is being made are capped here.
    static constexpr int maxPending = 1024 * 1024;
    // Bytes handed to the socket that the peer has not taken yet.
    static constexpr qint64 maxQueued = 4 * 1024 * 1024;

    QTcpSocket *socket() const { return m_socket; }
    int pendingBytes() const { return m_pending.size(); }

signals:
    void portChanged(int port);
    void addressChanged(QString address);
    void connected();
    void disconnected();
    void received(const QByteArray &data) override;
    void sent(const QByteArray &data) override;

public slots:
    int port() const { return m_port; }
    void setPort(int port);
    QString address() const { return m_address; }
    void setAddress(QString address);
    void tcpReadyRead();
    void connectToHost(QHostAddress address, ushort port);
    void read(const QByteArray &data) override;
    qint64 write(const QByteArray &data) override;
    void waitForConnected();
    void start();

private:
    void onConnected();
    void dropPending();
    QString stateName() const;

    int m_port = 5325;
    QString m_address;
    QTcpSocket *m_socket = nullptr;
    QByteArray m_pending;
};
