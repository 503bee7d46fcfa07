#pragma once

#include <QByteArray>

// The byte level of the dispenser multiplexer's line, kept free of QObject
// so that it can be fuzzed on its own.
//
// Every byte on the line comes as a pair: the channel marker (0x2F + n for
// dispenser n, 1 to 6) and the byte. A packet is 0x02, data bytes, 0x03
// and a check byte (the 8-bit sum of the bytes after 0x02, 0x03 included);
// its sender follows each of its bytes with a 0xFF filler. A data byte
// carries one digit in its low nibble and the digit's complement in its
// high nibble. Outside packets the line carries the control bytes 0x05
// (asks for the right to speak), 0x11 (gives it) and 0x06 (acknowledges).
//
// Each call of take() reads one byte, once; nothing is read that was not
// given, and a packet longer than maxPacketSize is dropped as it grows.
class NeksanLine
{
public:
    static constexpr int firstChannel = 1;
    static constexpr int lastChannel = 6;
    static constexpr int maxPacketSize = 128;

    static constexpr unsigned char stx = 0x02;
    static constexpr unsigned char etx = 0x03;
    static constexpr unsigned char enq = 0x05;
    static constexpr unsigned char ackByte = 0x06;
    static constexpr unsigned char grant = 0x11;
    static constexpr unsigned char filler = 0xFF;

    struct Event
    {
        enum Kind {
            None,
            Control,  // byte is 0x05, 0x11 or 0x06
            Packet,   // packet holds the data bytes and the closing 0x03
            BadSum,   // the check byte did not match: the packet is gone
            Corrupt,  // the sum matched, but a data byte was not a digit
            Overflow  // the packet grew past maxPacketSize and was dropped
        };
        Kind kind = None;
        int channel = 0;
        unsigned char byte = 0;
        QByteArray packet;
    };

    static bool isChannel(int channel) { return channel >= firstChannel && channel <= lastChannel; }
    static unsigned char marker(int channel) { return static_cast<unsigned char>(0x2F + channel); }
    // A data byte whose two nibbles add up to 15.
    static bool isDigit(unsigned char byte) { return (byte & 0x0F) + (byte >> 4) == 15; }
    static unsigned char sum(const QByteArray &bytes);
    // A message (0x02 ... 0x03) as the controller puts it on the line.
    static QByteArray frame(int channel, const QByteArray &message);

    Event take(unsigned char byte);

private:
    struct Channel
    {
        QByteArray packet;
        unsigned char sum = 0;
        bool inPacket = false;
        bool corrupt = false;
        bool checkExpected = false;
        bool afterStored = false;
    };

    Event takeForChannel(int channel, unsigned char byte);

    int m_pairChannel = 0; // 0 while a marker is expected
    Channel m_channels[lastChannel + 1];
};
