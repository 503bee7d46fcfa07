#pragma once

#include "CardReader.h"
#include "PN532Controller.h"
#include "PN532Interface.h"

#include <QByteArray>

class Timer;

// Reads ISO/IEC 14443 type A cards through a PN532 on a serial line (the
// chip's high-speed UART). As a card reader it polls on a timer and hands
// each UID, upper-case hex, to checkCode; as the controller's transport it
// frames the controller's packets, sends them through `sent`, collects what
// the port gives to `read` and waits for acknowledgement and answer in a
// nested event loop, so other components keep working meanwhile.
class PN532Reader : public CardReader, public PN532Interface
{
    Q_OBJECT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(QString chip READ chip WRITE setChip NOTIFY chipChanged)
    Q_PROPERTY(QString version READ version WRITE setVersion NOTIFY versionChanged)

public:
    Q_INVOKABLE explicit PN532Reader(QObject *parent = nullptr);
    ~PN532Reader() override;

    int interval() const { return m_interval; }
    QString chip() const { return m_chip; }
    QString version() const { return m_version; }
    PN532Controller &controller() { return m_controller; }
    Timer *pollTimer() const { return m_pollTimer; }
    // The acknowledgement must follow a command this quickly.
    static constexpr uint16_t ackTimeoutMs = 10;
    static constexpr uint16_t answerTimeoutMs = 1000;
    // The longest answer frame is 262 bytes; input beyond this is dropped.
    static constexpr int maxInput = 1024;

    // --- transport of the controller
    void initialize() override;
    void wakeUp() override;
    int8_t transmitCommand(const uint8_t *header, uint8_t headerLength, const uint8_t *body,
                           uint8_t bodyLength) override;
    int16_t receiveResponse(uint8_t *buffer, uint8_t length, uint16_t timeoutMs) override;

    // Takes exactly `count` bytes of input within timeoutMs into out:
    // count, or -2 with nothing taken.
    int receive(int count, uint16_t timeoutMs, uint8_t *out);

signals:
    void sent(QByteArray data);
    void waitComplete();
    void received(QByteArray data);
    void intervalChanged(int interval);
    void chipChanged(QString chip);
    void versionChanged(QString version);

public slots:
    void write(QByteArray data);
    void read(QByteArray data);
    void readTag();
    void start();
    void setInterval(int interval);
    void setChip(QString chip);
    void setVersion(QString version);

private:
    PN532Controller m_controller;
    Timer *m_pollTimer = nullptr;
    Timer *m_waitTimer;
    bool m_waiting = false;
    bool m_polling = false;
    QByteArray m_input;
    uint8_t m_lastCommand = 0;
    int m_expected = 0;
    int m_interval = 300;
    QString m_chip;
    QString m_version;
};
