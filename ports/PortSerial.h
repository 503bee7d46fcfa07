#pragma once

#include "PortInterface.h"
#include "SerialBackend.h"

#include <QByteArray>
#include <QMutex>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <memory>

class QTimer;

// Serial port that runs its own reading thread: the thread opens the line,
// waits for line events, reads bytes one at a time and hands them on,
// optionally gathered into blocks of `rxBufferSize`. Writes come from the
// caller's thread.
class PortSerial : public QThread, public PortInterface
{
    Q_OBJECT
    Q_INTERFACES(PortInterface)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(int baudRate READ baudRate WRITE setBaudRate NOTIFY baudRateChanged)
    Q_PROPERTY(int parity READ parity WRITE setParity NOTIFY parityChanged)
    Q_PROPERTY(int stopBits READ stopBits WRITE setStopBits NOTIFY stopBitsChanged)
    Q_PROPERTY(int byteSize READ byteSize WRITE setByteSize NOTIFY byteSizeChanged)
    Q_PROPERTY(uint comMask READ comMask WRITE setComMask NOTIFY comMaskChanged)
    Q_PROPERTY(int rxBufferSize READ rxBufferSize WRITE setRxBufferSize NOTIFY rxBufferSizeChanged)
    Q_PROPERTY(int rxBufferTimeout READ rxBufferTimeout WRITE setRxBufferTimeout NOTIFY rxBufferTimeoutChanged)

public:
    enum OpenState { Created = 1, Opening = 3, Ready = 4 };

    Q_INVOKABLE PortSerial();
    ~PortSerial() override;

    // Takes ownership; only before start().
    void setBackend(SerialBackend *backend);
    SerialBackend *backend() const { return m_backend.get(); }

    QString address() const;
    int baudRate() const { return m_baudRate; }
    int parity() const { return m_parity; }
    int stopBits() const { return m_stopBits; }
    int byteSize() const { return m_byteSize; }
    uint comMask() const { return m_comMask; }
    int rxBufferSize() const { return m_rxBufferSize; }
    int rxBufferTimeout() const { return m_rxBufferTimeout; }
    int openState() const { return m_openState; }
    qint64 readCount() const;
    qint64 writeCount() const;

    // Pauses of the thread loop, in milliseconds.
    static constexpr int openPause = 1000;
    static constexpr int retryPause = 10000;
    static constexpr int waitRetryPause = 1000;
    // A receive block never grows past this, whatever `rxBufferSize` says.
    static constexpr int maxBuffer = 1024 * 1024;

signals:
    void byteSizeChanged(int byteSize);
    void stopBitsChanged(int stopBits);
    void baudRateChanged(int baudRate);
    void addressChanged(QString address);
    void parityChanged(int parity);
    void sent(const QByteArray &data) override;
    void received(const QByteArray &data) override;
    void comMaskChanged(int arg);
    void rxBufferSizeChanged(int rxBufferSize);
    void rxBufferTimeoutChanged(int rxBufferTimeout);

public slots:
    void setAddress(QString address);
    void setBaudRate(int baudRate);
    void setParity(int parity);
    void setStopBits(int stopBits);
    void setByteSize(int byteSize);
    qint64 write(const QByteArray &data) override;
    void read(const QByteArray &data) override;
    void run() override;
    virtual void open();
    virtual void close();
    virtual void work();
    void setComMask(uint arg);
    void setRxBufferSize(int rxBufferSize);
    void setRxBufferTimeout(int rxBufferTimeout);
    void rxBufferSend();

private:
    void errorReport();
    SerialBackend::LineSettings settings() const;
    bool stopping() const;

    std::unique_ptr<SerialBackend> m_backend;
    mutable QMutex m_settingsMutex;
    QString m_address = QStringLiteral("COM1");
    int m_baudRate = 9600;
    int m_parity = 0;
    int m_stopBits = 0;
    int m_byteSize = 8;
    uint m_comMask = SerialBackend::RxChar | SerialBackend::LineError;
    std::atomic<int> m_rxBufferSize{0};
    int m_rxBufferTimeout = 0;
    std::atomic<int> m_openState{Created};

    // Guards the receive buffer, the receive timer pointer and the traffic counters.
    mutable QMutex m_rxMutex;
    QByteArray m_rxBuffer;
    QPointer<QTimer> m_rxTimer;
};
