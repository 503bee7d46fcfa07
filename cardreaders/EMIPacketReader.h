#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Assembles the binary card reader's packets byte by byte: the reader's
// address, one more byte, the marker 0x81, four code bytes (least
// significant first), their XOR and a CRC-8 over everything received since
// the packet began. Plain code, so the parser can be fuzzed on its own.
class EMIPacketReader
{
public:
    static constexpr int capacity = 68;
    static constexpr uchar marker = 0x81;

    enum Result {
        Collecting,   // the packet is not complete yet
        Card,         // a good packet for this reader: code() holds the number
        CrcError,     // the CRC-8 residue is not 0
        XorError,     // the XOR byte does not match the code bytes
        OtherAddress, // a good packet for another reader: receivedAddress()
        Overflow      // the buffer filled up without a complete packet; dropped
    };

    explicit EMIPacketReader(uchar address = 1)
        : m_address(address)
    {
    }

    Result take(uchar byte);
    void reset();

    int length() const { return m_length; }
    int expectedEnd() const { return m_expectedEnd; }
    // The card number of the last good packet, most significant byte first.
    QString code() const { return m_code; }
    uchar receivedAddress() const { return m_receivedAddress; }
    void setAddress(uchar address) { m_address = address; }

    // The host's accept (0x15, "79 97 A5 A3", ",") or refuse (0x12,
    // "87 87 87 77", "+") packet, 11 bytes with its CRC-8.
    static QByteArray answer(uchar address, bool accept, uchar byte4 = 0);

private:
    uchar m_address;
    uchar m_buffer[capacity] = {};
    int m_length = 0;
    // Index of the packet's CRC byte; 0 while no marker has been seen.
    int m_expectedEnd = 0;
    QString m_code;
    uchar m_receivedAddress = 0;
};
