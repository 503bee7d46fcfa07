#pragma once

#include <QByteArray>
#include <QtGlobal>

// The byte layout shared by both directions of the Datecs serial line:
// the request frame the host writes and the check characters that close
// every frame.
class DatecsFrame
{
public:
    static constexpr char start = 0x01;
    static constexpr char separator = 0x04;
    static constexpr char endOfData = 0x05;
    static constexpr char end = 0x03;
    static constexpr char nak = 0x15;
    static constexpr char syn = 0x16;

    // LEN counts itself, SEQ, CMD, the data and the end-of-data byte on
    // top of 0x20; a request therefore carries 0x24 more than its data.
    static constexpr int requestLengthOffset = 0x24;
    // A reply adds the separator and six status bytes.
    static constexpr int replyLengthOffset = 0x2B;
    // LEN is one byte: this is what fits into a request.
    static constexpr int maxRequestData = 0xFF - requestLengthOffset;
    static constexpr int maxReplyData = 0xFF - replyLengthOffset;
    // Start, LEN, SEQ, CMD, separator, status, end of data, check, end.
    static constexpr int replyOverhead = 17;
    static constexpr int maxReplyFrame = maxReplyData + replyOverhead;
    static constexpr int statusSize = 6;

    // Sum of the bytes [from, to] inclusive, kept to 16 bits.
    static quint16 sum(const QByteArray &bytes, int from, int to);
    // The four check characters: one nibble each, most significant first,
    // each nibble plus '0'.
    static QByteArray checkText(quint16 sum);
    // The value of four check characters (their low nibbles).
    static quint16 checkValue(const QByteArray &bytes, int at);

    // The request frame; empty when the data do not fit into LEN.
    static QByteArray request(quint8 sequence, quint8 code, const QByteArray &data);
};
