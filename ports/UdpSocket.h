#pragma once

#include "PortInterface.h"

#include <QObject>
#include <QUdpSocket>

// UDP endpoint of a field device: listens on `port` and sends every write
// as one datagram to `address` at the same port number.
class UdpSocket : public QObject, public PortInterface
{
    Q_OBJECT
    Q_INTERFACES(PortInterface)
    Q_PROPERTY(int port READ getPort WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString address READ getAddress WRITE setAddress NOTIFY addressChanged)
    // When set, datagrams from any host but `address` are dropped.
    Q_PROPERTY(bool peerOnly READ peerOnly WRITE setPeerOnly NOTIFY peerOnlyChanged)

public:
    Q_INVOKABLE explicit UdpSocket(QObject *parent);
    Q_INVOKABLE UdpSocket();

    using PortInterface::setPort;

    bool peerOnly() const { return m_peerOnly; }
    QUdpSocket *socket() const { return m_socket; }

signals:
    void portChanged(int port);
    void addressChanged(QString address);
    void received(const QByteArray &data) override;
    void sent(const QByteArray &data) override;
    void peerOnlyChanged(bool peerOnly);

public slots:
    int getPort() const { return m_port; }
    void setPort(int port);
    QString getAddress() const { return m_address; }
    void setAddress(QString address);
    void fetchData();
    void read(const QByteArray &data) override;
    qint64 write(const QByteArray &data) override;
    void setPeerOnly(bool peerOnly);

private:
    int m_port = 0;
    QString m_address;
    QUdpSocket *m_socket = nullptr;
    bool m_peerOnly = false;
};
