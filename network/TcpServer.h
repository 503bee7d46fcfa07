#pragma once

#include "AcceptList.h"

#include <QHostAddress>
#include <QList>
#include <QTcpServer>

class QTcpSocket;

// A TCP listener that treats all its clients as one byte channel: bytes from
// any client come out of `received`, bytes given to `write` go to every client.
// It is also the base of the HTTP and log page servers, which keep its
// listening, accept list and client bookkeeping and replace socketReadyRead.
// Components that answer the client that asked use `receivedFrom` and
// `writeTo` instead of the shared channel.
class TcpServer : public QTcpServer
{
    Q_OBJECT
    Q_PROPERTY(int port READ getPort WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString acceptList READ acceptList WRITE setAcceptList NOTIFY acceptListChanged)
    Q_PROPERTY(int socketCount READ socketCount)
    Q_PROPERTY(QString listenAddress READ listenAddress WRITE setListenAddress)

public:
    Q_INVOKABLE explicit TcpServer(QObject *parent = nullptr);

    QString acceptList() const { return m_acceptList.text(); }
    int socketCount() const { return m_sockets.size(); }
    // The address setPort listens on: the configured one, else any address
    // (loopback only, for servers that ask for it, until an accept list is set).
    QString listenAddress() const { return effectiveListenAddress().toString(); }
    void setListenAddress(const QString &address);

signals:
    void portChanged(int port);
    void sent(QByteArray data);
    void received(QByteArray data);
    // The same bytes as `received`, with the client that sent them.
    void receivedFrom(QByteArray data, QTcpSocket *socket);
    void acceptListChanged(QString acceptList);

public slots:
    void read(QByteArray data);
    void write(QByteArray data);
    // Writes to one client only; false when it is no longer connected here.
    bool writeTo(QByteArray data, QTcpSocket *socket);
    int getPort();
    void setPort(int port);
    void processConnections();
    void socketDisconnect();
    void setAcceptList(QString acceptList);
    virtual void socketReadyRead();
    virtual void addSocket(QTcpSocket *s);
    virtual void removeSocket(QTcpSocket *s);

protected:
    // For servers that show what only this machine should see by default.
    void setLoopbackUnlessAcceptList(bool on) { m_loopbackUnlessAcceptList = on; }

    QList<QTcpSocket *> m_sockets;
    AcceptList m_acceptList;

private:
    QHostAddress effectiveListenAddress() const;
    bool listenOn(const QHostAddress &address, int port);

    QHostAddress m_listenAddress; // null: the default
    bool m_loopbackUnlessAcceptList = false;
};
