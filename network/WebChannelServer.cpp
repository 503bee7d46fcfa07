/*
 * Runs a web socket listener and connects its clients to one QWebChannel. listen builds a fresh
 * server and client wrapper each time, while the channel, its registered objects and the accept
 * list live on across port changes. Setting the port or moving between an empty and a filled
 * accept list leads to listen. The channel is created by the first successful listen, so add works
 * only after that.
 */
#include "WebChannelServer.h"

#include "WebSocketClientWrapper.h"
#include "WebSocketTransport.h"

#include <QDebug>
#include <QWebChannel>
#include <QWebSocketServer>

WebChannelServer::WebChannelServer(QObject *parent)
    : Object(parent)
{
}

WebChannelServer::~WebChannelServer()
{
    // The wrapper holds a plain pointer to the server, so it goes first; listen keeps the same
    // order.
    delete m_clientWrapper;
    delete m_server;
}

int WebChannelServer::listeningPort() const
{
    return m_server && m_server->isListening() ? int(m_server->serverPort()) : 0;
}

bool WebChannelServer::listen(int port)
{
    // One listener at a time: the old one makes way, and comes back if the
    // new one cannot open. The channel and what it publishes stay.
    const int previousPort = listeningPort();
    // Port and address are read before close, since a closed server no longer reports them and the
    // fallback below needs both.
    const QHostAddress previousAddress = m_server ? m_server->serverAddress() : QHostAddress();
    if (m_server)
        m_server->close();
    auto *server = new QWebSocketServer(QStringLiteral("QWebChannel Standalone Example Server"),
                                        QWebSocketServer::NonSecureMode);
    const QHostAddress address(m_acceptList.isEmpty() ? QHostAddress::LocalHost : QHostAddress::Any);
    // The range is checked before the cast, which would wrap: 65616 would become port 80.
    if (port < 0 || port > 65535 || !server->listen(address, quint16(port))) {
        qCritical() << "Failed to open web socket server." << server->errorString();
        delete server;
        // A previous port above 0 implies that m_server exists; it was closed but not deleted, so
        // it can listen again.
        if (previousPort > 0)
            m_server->listen(previousAddress, quint16(previousPort));
        return false;
    }
    delete m_clientWrapper;
    delete m_server;
    m_server = server;
    m_clientWrapper = new WebSocketClientWrapper(server);
    // The wrapper gets a pointer to the member, so later changes to the list apply to new
    // connections without being passed on.
    m_clientWrapper->setAcceptList(&m_acceptList);
    if (!m_channel)
        m_channel = new QWebChannel(this);
    connect(m_clientWrapper, &WebSocketClientWrapper::clientConnected, m_channel, &QWebChannel::connectTo);
    connect(m_clientWrapper, &WebSocketClientWrapper::clientConnected, this, [this](WebSocketTransport *client) {
        m_clients.removeAll(nullptr);
        m_clients.append(client->socket());
    });
    return true;
}

void WebChannelServer::setPort(int port)
{
    if (port == m_port)
        return;
    // On failure the property keeps its old value and no signal is sent.
    if (!listen(port))
        return;
    m_port = port;
    emit portChanged(port);
}

void WebChannelServer::setAcceptList(QString acceptList)
{
    if (acceptList == m_acceptList.text())
        return;
    // Taken before the list changes: only a switch between empty and filled alters the listening
    // address, so swapping one filled list for another keeps the listener open.
    const bool wasEmpty = m_acceptList.isEmpty();
    QString error;
    if (!m_acceptList.set(acceptList, &error))
        setLastError(error);
    // Clients that connected before the list (or under an earlier one) are
    // held to it as well; each goes with its transport.
    m_clients.removeAll(nullptr);
    QList<QWebSocket *> clients;
    for (const QPointer<QWebSocket> &client : qAsConst(m_clients))
        clients.append(client.data());
    m_acceptList.dropRefused(clients, objectName());
    emit acceptListChanged(m_acceptList.text());
    // Loopback until peers are named, every address once they are.
    if (m_server && wasEmpty != m_acceptList.isEmpty())
        listen(int(m_server->serverPort()));
}

void WebChannelServer::add(QString path, QString name)
{
    if (!m_channel) {
        qCritical() << objectName() << "Nije pokrenut server ";
        return;
    }
    QObject *object = Object::objects().value(path);
    if (!object) {
        qCritical() << objectName() << "Nije pronađen objekat " << path;
        return;
    }
    m_channel->registerObject(name, object);
    qDebug() << objectName() << "Created webchannel " << name << " for object " << object->objectName();
}
