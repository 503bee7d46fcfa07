#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QThread>

// The older layer's abstract threaded port: bytes in and out, open and
// close. Declared for its drivers; nothing in the program implements it.
class QPort : public QThread
{
    Q_OBJECT

public:
    QPort() = default;

    virtual bool isPortOpen() const = 0;

signals:
    void bytesReceived(QByteArray bytes);
    void bytesSent(QByteArray bytes);
    void portOpened(bool open);
    void portClosed(bool closed);

public slots:
    virtual void sendBytes(QByteArray bytes) = 0;
    virtual void openPort() = 0;
    virtual void closePort() = 0;

protected:
    QDateTime m_rxTime;
    QDateTime m_txTime;
    QByteArray m_rxBuffer;
    QByteArray m_txBuffer;
};
