#pragma once

#include <QHostAddress>
#include <QList>
#include <QTcpServer>

class QTcpSocket;

// A TCP listener that treats all its clients as one byte channel: bytes from
// any client come out of `received`, bytes given to `write` go to every client.
class TcpServer : public QTcpServer
{
    Q_OBJECT
    Q_PROPERTY(int port READ getPort WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString acceptList READ acceptList WRITE setAcceptList NOTIFY acceptListChanged)
    Q_PROPERTY(int socketCount READ socketCount)
    Q_PROPERTY(QString listenAddress READ listenAddress WRITE setListenAddress)

public:
    Q_INVOKABLE explicit TcpServer(QObject *parent = nullptr);

    QString acceptList() const;
    int socketCount() const { return m_sockets.size(); }
    // The address setPort listens on; any address unless configured (the
    // single-instance guard keeps to the loopback address).
    QString listenAddress() const { return m_listenAddress.toString(); }
    void setListenAddress(const QString &address);

signals:
    void portChanged(int port);
    void sent(QByteArray data);
    void received(QByteArray data);
    void acceptListChanged(QString acceptList);

public slots:
    void read(QByteArray data);
    void write(QByteArray data);
    int getPort();
    void setPort(int port);
    void processConnections();
    void socketDisconnect();
    void setAcceptList(QString acceptList);
    virtual void socketReadyRead();
    virtual void addSocket(QTcpSocket *s);
    virtual void removeSocket(QTcpSocket *s);

protected:
    QList<QTcpSocket *> m_sockets;
    QList<QHostAddress> m_acceptList;
    QHostAddress m_listenAddress = QHostAddress::Any;
};
