#pragma once

#include "LineSplitter.h"
#include "Port.h"

#include <QBluetoothSocket>

// A port to the serial-port service of a remote Bluetooth device (its
// address is the port's `address`): whole lines come out of `received`,
// `write` sends bytes as they are. Without an adapter or a socket it fails
// with the reason in `lastError`.
class BluetoothSocket : public Port
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit BluetoothSocket(QObject *parent = nullptr);
    ~BluetoothSocket() override;

    QBluetoothSocket *socket() const { return m_socket; }

public slots:
    qint64 write(const QByteArray &data) override;
    void open() override;
    void close() override;
    void connected();
    void disconnected();
    void onSocketErrorOccurred(QBluetoothSocket::SocketError error);
    void stateChanged(QBluetoothSocket::SocketState state);
    void readyRead();
    // Hands received bytes to the line splitting; what readyRead does with
    // the socket's bytes.
    void receive(const QByteArray &bytes);

private:
    QBluetoothSocket *m_socket = nullptr;
    LineSplitter m_lines;
};
