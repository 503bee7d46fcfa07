/*
 * Holds the client socket of a request and leaves the answer to subclasses, as processRequest here
 * does nothing.
 */
#include "HttpSocket.h"

#include <QTcpSocket>

HttpSocket::HttpSocket(QObject *parent)
    : Port(parent)
{
}

void HttpSocket::setSocket(QTcpSocket *socket)
{
    if (m_socket == socket)
        return;
    m_socket = socket;
    emit socketChanged();
}

void HttpSocket::processRequest(QByteArray data, QStringList header)
{
    Q_UNUSED(data)
    Q_UNUSED(header)
}
