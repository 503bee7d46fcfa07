/*
 * Connects a Port to the serial-port service of a remote device. open starts the connection and
 * returns, and the outcome arrives through the socket's signals. Incoming bytes go from readyRead
 * to receive, where the splitter turns them into lines for the base class. A dropped connection is
 * logged but keeps its socket, so close has to come before the next open.
 */
#include "BluetoothSocket.h"

#include <QBluetoothAddress>
#include <QBluetoothLocalDevice>
#include <QBluetoothUuid>
#include <QDebug>

BluetoothSocket::BluetoothSocket(QObject *parent)
    : Port(parent)
{
}

BluetoothSocket::~BluetoothSocket()
{
    // Not inside one of the socket's own signals here: it can go at once.
    if (m_socket) {
        // Deleting a connected socket can emit signals, which must not reach this half-destroyed
        // object.
        m_socket->disconnect(this);
        delete m_socket;
    }
}

void BluetoothSocket::open()
{
    if (m_socket) {
        qDebug() << objectName() << "socket allready open, close first";
        return;
    }
    // Text that is no valid address gives a null address, so the mistake is reported before a
    // socket is made.
    const QBluetoothAddress remote(address());
    if (remote.isNull()) {
        setLastError(QStringLiteral("Neispravna Bluetooth adresa \"%1\"").arg(address()));
        return;
    }
    if (QBluetoothLocalDevice::allDevices().isEmpty()) {
        setLastError(QStringLiteral("Nema Bluetooth adaptera, veza sa %1 nije otvorena").arg(address()));
        return;
    }
    m_socket = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol);
    // Removes an unfinished line of the previous connection, which would otherwise be joined to
    // the first line of this one.
    m_lines.clear();
    qDebug() << "Create socket";
    connect(m_socket, &QBluetoothSocket::stateChanged, this, &BluetoothSocket::stateChanged);
    connect(m_socket, &QBluetoothSocket::readyRead, this, &BluetoothSocket::readyRead);
    connect(m_socket, &QBluetoothSocket::connected, this, &BluetoothSocket::connected);
    connect(m_socket, &QBluetoothSocket::disconnected, this, &BluetoothSocket::disconnected);
    connect(m_socket, QOverload<QBluetoothSocket::SocketError>::of(&QBluetoothSocket::error), this,
            &BluetoothSocket::onSocketErrorOccurred);
    const QBluetoothUuid service(QBluetoothUuid::SerialPort);
    qDebug() << "Connect to QBluetoothUuid::SerialPort " << remote.toString() << service.toString();
    m_socket->connectToService(remote, service, QIODevice::ReadWrite);
}

void BluetoothSocket::close()
{
    if (!m_socket)
        return;
    QBluetoothSocket *socket = m_socket;
    // Cleared first, so that anything called while the socket closes already finds the port
    // closed.
    m_socket = nullptr;
    socket->disconnect(this);
    socket->close();
    // It may be in the middle of one of its own signals.
    socket->deleteLater();
}

qint64 BluetoothSocket::write(const QByteArray &data)
{
    if (!m_socket || m_socket->state() != QBluetoothSocket::ConnectedState) {
        setLastError(QStringLiteral("Bluetooth veza nije otvorena, %1 bajtova nije poslato").arg(data.size()));
        return -1;
    }
    const qint64 n = m_socket->write(data);
    // The socket may take fewer bytes than offered; the base class is given just those it took,
    // and the caller gets their number.
    if (n >= 0)
        Port::write(data.left(int(n)));
    return n;
}

void BluetoothSocket::readyRead()
{
    if (m_socket)
        receive(m_socket->readAll());
}

void BluetoothSocket::receive(const QByteArray &bytes)
{
    const QList<QByteArray> lines = m_lines.append(bytes);
    for (const QByteArray &line : lines) {
        qDebug() << objectName() << "received" << line.toHex();
        read(line);
    }
}

void BluetoothSocket::connected()
{
    qInfo() << objectName() << " Bluetooth connected " << address();
}

void BluetoothSocket::disconnected()
{
    qWarning() << objectName() << " Bluetooth disconnected " << address();
}

void BluetoothSocket::stateChanged(QBluetoothSocket::SocketState state)
{
    qDebug() << objectName() << " Bluetooth State changed " << state;
}

void BluetoothSocket::onSocketErrorOccurred(QBluetoothSocket::SocketError error)
{
    qWarning() << objectName() << " Bluetooth Socket error " << error << (m_socket ? m_socket->errorString() : QString());
}
