/*
 * Listens for RFCOMM clients on the first local adapter and registers a service record through
 * which they can find the channel. Both start methods go through publish and differ in service
 * class, name and description. Each accepted socket joins m_clients and gets its own line splitter
 * once it sends data; both are dropped when it disconnects. Received lines are only logged, while
 * write sends its data to each connected client.
 */
#include "BluetoothServer.h"

#include <QBluetoothLocalDevice>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QDebug>

namespace {

const QBluetoothUuid serviceUuid(QStringLiteral("d3c47e77-0e64-6e34-4ffe-23831429a6e3"));

} // namespace

BluetoothServer::BluetoothServer(QObject *parent)
    : QBluetoothServer(QBluetoothServiceInfo::RfcommProtocol, parent)
{
    connect(this, &QBluetoothServer::newConnection, this, &BluetoothServer::clientConnected);
}

BluetoothServer::~BluetoothServer()
{
    // Withdraws the record, so that devices no longer find a service whose server is gone.
    if (m_serviceInfo.isRegistered())
        m_serviceInfo.unregisterService();
}

void BluetoothServer::start()
{
    publish(QBluetoothUuid::DirectPrinting, tr("Bt Print Server"), tr("Example bluetooth print server"));
}

void BluetoothServer::startPrinter()
{
    publish(QBluetoothUuid::SerialPort, tr("Bt Chat Server"), tr("Example bluetooth chat server"));
}

// The order matters: the adapter is chosen first, then listening assigns a channel, and only then
// can the record that names this channel be built and registered.
void BluetoothServer::publish(quint16 serviceClass, const QString &name, const QString &description)
{
    const QList<QBluetoothHostInfo> adapters = QBluetoothLocalDevice::allDevices();
    if (adapters.isEmpty()) {
        m_lastError = tr("Nema Bluetooth adaptera, servis nije pokrenut");
        qCritical().noquote() << objectName() << m_lastError;
        return;
    }
    const QBluetoothAddress adapter = adapters.first().address();
    // A server that is already listening would refuse to listen again, so a second start closes it
    // first.
    if (isListening())
        close();
    // Port 0 lets the system pick a free channel; serverPort gives its number further down.
    if (listen(adapter, 0)) {
        qDebug() << objectName() << "Listening on " << adapter.toString();
    } else {
        m_lastError = tr("ERROR Listening on %1").arg(adapter.toString());
        qWarning() << objectName() << "ERROR Listening on " << adapter.toString();
    }

    const QBluetoothUuid classUuid(serviceClass);
    QBluetoothServiceInfo::Sequence profiles;
    profiles << QVariant::fromValue(classUuid);
    m_serviceInfo.setAttribute(QBluetoothServiceInfo::BluetoothProfileDescriptorList, profiles);

    QBluetoothServiceInfo::Sequence classIds;
    classIds << QVariant::fromValue(serviceUuid) << QVariant::fromValue(classUuid);
    m_serviceInfo.setAttribute(QBluetoothServiceInfo::ServiceClassIds, classIds);
    m_serviceInfo.setAttribute(QBluetoothServiceInfo::BluetoothProfileDescriptorList, classIds);

    m_serviceInfo.setAttribute(QBluetoothServiceInfo::ServiceName, name);
    m_serviceInfo.setAttribute(QBluetoothServiceInfo::ServiceDescription, description);
    m_serviceInfo.setAttribute(QBluetoothServiceInfo::ServiceProvider, tr("pelkari.me"));
    m_serviceInfo.setServiceUuid(serviceUuid);

    QBluetoothServiceInfo::Sequence browse;
    browse << QVariant::fromValue(QBluetoothUuid(QBluetoothUuid::PublicBrowseGroup));
    m_serviceInfo.setAttribute(QBluetoothServiceInfo::BrowseGroupList, browse);

    QBluetoothServiceInfo::Sequence protocols;
    QBluetoothServiceInfo::Sequence l2cap;
    l2cap << QVariant::fromValue(QBluetoothUuid(QBluetoothUuid::L2cap));
    protocols.append(QVariant::fromValue(l2cap));
    QBluetoothServiceInfo::Sequence rfcomm;
    // A client reads the channel to connect to from this entry. It is stored as one byte, which is
    // enough since RFCOMM channels end at 30.
    rfcomm << QVariant::fromValue(QBluetoothUuid(QBluetoothUuid::Rfcomm)) << QVariant::fromValue(quint8(serverPort()));
    protocols.append(QVariant::fromValue(rfcomm));
    m_serviceInfo.setAttribute(QBluetoothServiceInfo::ProtocolDescriptorList, protocols);

    const bool registered = m_serviceInfo.registerService(adapter);
    qDebug() << objectName() << "Service registered" << (registered ? "true" : "false");
}

void BluetoothServer::clientConnected()
{
    QBluetoothSocket *socket = nextPendingConnection();
    if (!socket)
        return;
    qDebug() << objectName() << "ClientConnected" << socket->peerAddress().toString() << socket->peerName();
    connect(socket, &QBluetoothSocket::readyRead, this, &BluetoothServer::readSocket);
    connect(socket, &QBluetoothSocket::disconnected, this, &BluetoothServer::clientDisconnected);
    m_clients.append(socket);
}

void BluetoothServer::readSocket()
{
    // sender() is set only while a signal is being delivered, so a direct call of this slot
    // returns without doing anything.
    auto *socket = qobject_cast<QBluetoothSocket *>(sender());
    if (!socket)
        return;
    // One splitter per socket keeps the unfinished line of one client apart from the bytes of
    // another. The lookup creates it at the first data.
    const QList<QByteArray> lines = m_lines[socket].append(socket->readAll());
    for (const QByteArray &line : lines)
        qDebug() << objectName() << "RX " << line.trimmed().toHex();
}

void BluetoothServer::clientDisconnected()
{
    auto *socket = qobject_cast<QBluetoothSocket *>(sender());
    if (!socket)
        return;
    qDebug() << objectName() << "ClientDisconnected" << socket->peerAddress().toString() << socket->peerName();
    m_clients.removeOne(socket);
    // Drops any unfinished line too; a later socket allocated at the same address would otherwise
    // inherit it.
    m_lines.remove(socket);
    // The socket is still emitting its signal here, so it may be deleted only after control is
    // back in the event loop.
    socket->deleteLater();
}

void BluetoothServer::write(QByteArray data)
{
    for (QBluetoothSocket *client : qAsConst(m_clients))
        client->write(data);
}
