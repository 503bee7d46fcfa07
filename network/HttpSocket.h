#pragma once

#include "Port.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <QTcpSocket>

// A request handler registered with an HttpServer under a URL path. The
// server hands it the client socket and one assembled request; the handler
// writes its whole HTTP answer to that socket and closes it when done.
class HttpSocket : public Port
{
    Q_OBJECT
    Q_PROPERTY(QTcpSocket *socket READ socket WRITE setSocket NOTIFY socketChanged)

public:
    explicit HttpSocket(QObject *parent = nullptr);

    QTcpSocket *socket() const { return m_socket; }
    void setSocket(QTcpSocket *socket);

    // `data` is the request body, `header` the header lines with their
    // line ends, request line first and the blank line last.
    virtual void processRequest(QByteArray data, QStringList header);

signals:
    void socketChanged();

protected:
    // Not owned: the server's client socket, gone when the client leaves.
    QPointer<QTcpSocket> m_socket;
};
