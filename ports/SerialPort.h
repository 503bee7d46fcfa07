#pragma once

#include "Port.h"

#include <QSerialPort>

class QThread;
class QTimer;

// Serial line through Qt's serial port module. The line always runs 8N1;
// `internalParity` emulates 7 data bits plus parity in software. Any line
// error closes the device and retries the open every 5 seconds.
class SerialPort : public Port
{
    Q_OBJECT
    Q_PROPERTY(int baudRate READ baudRate WRITE setBaudRate NOTIFY baudRateChanged)
    Q_PROPERTY(int internalParity READ internalParity WRITE setInternalParity NOTIFY internalParityChanged)

public:
    Q_INVOKABLE explicit SerialPort(QObject *parent);
    Q_INVOKABLE SerialPort();
    ~SerialPort() override;

    int baudRate() const { return m_baudRate; }
    int internalParity() const { return m_internalParity; }
    QSerialPort *device() const { return m_device; }

    // Bytes the device may hold unsent before further writes are refused.
    static constexpr qint64 maxQueued = 4 * 1024 * 1024;
    static QByteArray applyParity(const QByteArray &data, int parity);

signals:
    void received(const QByteArray &data) override;
    void sent(const QByteArray &data) override;
    void baudRateChanged(int baudRate);
    void internalParityChanged(int internalParity);

public slots:
    void read(const QByteArray &data) override;
    qint64 write(const QByteArray &data) override;
    void start();
    void open() override;
    void close() override;
    void setBaudRate(int baudRate);
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    void setInternalParity(int internalParity);

private:
    // Closes and frees the device; the error path does it without the
    // warnings of an explicit close.
    void release(bool quiet);

    QSerialPort *m_device = nullptr;
    QTimer *m_reopenTimer = nullptr;
    // An absent device is retried every 5 s all day: its failure is logged
    // once, then only a change (another error, the port opening), with the
    // number of failed retries in between.
    QString m_failure;
    int m_failedRetries = 0;
    QThread *m_thread = nullptr;
    int m_baudRate = 9600;
    int m_internalParity = 0;
};
