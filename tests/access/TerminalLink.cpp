/*
 * Registers a WebSocket port under a path, then serves that path on a port number the system
 * picks, which is read back through tcpPort().
 */
#include "TerminalLink.h"

#include "Object.h"
#include "WebSocket.h"
#include "WebSocketServer.h"

TerminalLink::TerminalLink(const QString &path)
    : m_path(path)
{
    m_port = new WebSocket;
    // The name is the path without its leading slash: "/gate" gives "gate".
    m_port->setObjectName(path.mid(1));
    Object::registerObject(path, m_port);
    m_server = new WebSocketServer;
    m_server->wait(path);
    m_server->setPort(0);
}

TerminalLink::~TerminalLink()
{
    delete m_server;
    delete m_port;
}

int TerminalLink::tcpPort() const
{
    return m_server->getPort();
}

QStringList TerminalLink::terminal(const QStringList &steps) const
{
    return QStringList{QString::number(tcpPort()), m_path} + steps;
}
