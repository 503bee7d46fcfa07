#pragma once

#include <QByteArray>

// What a dispenser packet says, read from its digits, and the two messages
// the controller sends. Free of QObject, so that it can be fuzzed with the
// line reader.
struct NeksanPacket
{
    enum Kind {
        Unknown,
        MuxReset,     // an empty packet: the multiplexer started again
        NozzleLifted, // 0 2 15 0 12 k
        PricesSet,    // 0 2 15 0 6
        PumpOn,       // 0 2 15 0 14 k
        Blocked,      // 0 2 15 0 4
        Total,        // 0 3 ..., eighteen digits at least
        ShortTotal,   // 0 3 ... with fewer digits than a total holds
        PriceEcho,    // 3 1 ...: the controller's own price message
        BlockEcho     // 3 4 ...: the controller's own block message
    };

    // Digits of a dispensing total, by position.
    static constexpr int sequenceDigit = 15;
    static constexpr int nozzleDigit = 16;
    static constexpr int flagsDigit = 17;
    static constexpr int totalDigits = 18;

    Kind kind = Unknown;
    int nozzle = 0;        // the k of a lifted nozzle or a started pump
    int sequence = 16;     // of a total
    bool notDispensed = false;
    unsigned char command = 0; // the byte the event log notes for the packet

    // packet: the data bytes and the closing 0x03, as the line reader gives them.
    static NeksanPacket parse(const QByteArray &packet);

    static QByteArray blockMessage();
    static QByteArray priceMessage(int dispenser);
};
