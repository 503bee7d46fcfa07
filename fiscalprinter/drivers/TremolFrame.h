#pragma once

#include <QByteArray>
#include <QtGlobal>

// Request frames of the Tremol protocol: STX, length, sequence, code,
// data, two check characters and LF. The check is the XOR of the bytes
// from the length byte to the last data byte, sent nibble by nibble as
// the characters "0" to "?".
class TremolFrame
{
public:
    static constexpr char STX = 0x02;
    static constexpr char ACK = 0x06;
    static constexpr char LF = 0x0A;
    static constexpr char RETRY = 0x0E;
    static constexpr char NAK = 0x15;
    static constexpr quint8 FirstSequence = 0x1F;

    static QByteArray request(quint8 sequence, uchar code, const QByteArray &data);
    // XOR of bytes [from, to).
    static quint8 checksum(const QByteArray &bytes, int from, int to);
    static QByteArray checkCharacters(quint8 sum);
    // The sequence byte a new frame takes after `current`: 0x21 follows
    // 0x7F, so 0x20 is only ever used by the first frame.
    static quint8 nextSequence(quint8 current);
};
