#pragma once

#include "NeksanLine.h"

#include <QByteArray>
#include <QObject>

#include <cstdint>

// The controller side of a multiplexed line with up to six fuel
// dispensers ("TA") behind a line multiplexer ("KMUX"). It takes the
// dispensers' packets apart, acknowledges them, passes the right to speak,
// keeps the price and block messages ready for the moment a dispenser gives
// it the line, and logs every dispensing total with the channel's recent
// events. It makes no documents.
//
// The controller hears its own bytes back on the line: a grant or an
// acknowledgement it has just sent comes back as its echo (twice, since
// control bytes are sent twice) until the channel says something else.
class Neksan : public QObject
{
    Q_OBJECT

public:
    static constexpr int channelSlots = 8; // indexed by channel number, 1 to 6 used
    static constexpr int eventLogSize = 1024;
    static constexpr int messageSize = 256;
    static constexpr int nozzleCount = 4;
    // Requests for the right to speak that earn it.
    static constexpr int requestsForLine = 16;
    static constexpr int noSequence = 16;

    explicit Neksan(QObject *parent = nullptr);

    struct Nozzle
    {
        bool lifted = false;
        bool pricesSet = false;
        bool pumping = false;
    };

    // For the screens and the tests: what the controller knows of a channel.
    Nozzle nozzle(int channel, int index) const;
    QByteArray pendingMessage(int channel) const;
    bool waitingForAck(int channel) const;
    int lastSequence(int channel) const;

signals:
    void sent(const QByteArray &data);
    void received(const QByteArray &data);

public slots:
    void read(const QByteArray &data);
    void write(const QByteArray &data);
    void nextEvent(uint8_t kome, char znak);
    void sendChar(char znak, uint kome);
    void giveLine(uchar kome);
    void sendData(uint kome);
    void processData(uint oodKoga);
    void ack(uint kome);
    void block(uint8_t rbrTA);
    bool sendPrices(uchar rbrTA);
    bool saveCount(int oodKoga);

private:
    struct Channel
    {
        char events[eventLogSize] = {};
        int eventPosition = 0;
        bool eventsWrapped = false;
        QByteArray packet; // the last packet received, data bytes and 0x03
        QByteArray message; // pending, empty when nothing waits
        bool lineGiven = false;
        bool ackSent = false;
        bool waitingAck = false;
        int requests = 0;
        int lastSequence = noSequence;
        Nozzle nozzles[nozzleCount];
    };

    // Channel slots outside 1..6 are refused with a warning.
    Channel *channelOf(qint64 channel, const char *operation);
    void control(int channel, unsigned char byte);
    // A control byte for a channel (the grant, the acknowledgement), with
    // the flag that marks it sent.
    void sendControl(uint kome, unsigned char byte, bool Channel::*noted, const char *operation);
    void setPending(int channel, const QByteArray &message);
    Nozzle *firstNozzle(Channel &c, bool Nozzle::*mark);
    QByteArray eventText(Channel &c);

    NeksanLine m_line;
    Channel m_channels[channelSlots];
};
