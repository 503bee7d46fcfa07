#pragma once

#include "LineSplitter.h"

#include <QBluetoothServer>
#include <QBluetoothServiceInfo>
#include <QHash>
#include <QList>

class QBluetoothSocket;

// An RFCOMM server on the first local Bluetooth adapter: publishes a service
// record, logs the lines its clients send and writes data to all of them.
// Without an adapter it says so and stays idle.
class BluetoothServer : public QBluetoothServer
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit BluetoothServer(QObject *parent = nullptr);
    ~BluetoothServer() override;

    QList<QBluetoothSocket *> clients() const { return m_clients; }
    QString lastError() const { return m_lastError; }

public slots:
    void start();
    void clientDisconnected();
    void readSocket();
    void write(QByteArray data);
    void startPrinter();
    void clientConnected();

private:
    void publish(quint16 serviceClass, const QString &name, const QString &description);

    QList<QBluetoothSocket *> m_clients;
    QHash<QBluetoothSocket *, LineSplitter> m_lines;
    QBluetoothServiceInfo m_serviceInfo;
    QString m_lastError;
};
