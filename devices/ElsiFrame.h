#pragma once

#include <QByteArray>

// The byte level of the weighing indicator's line, kept free of QObject so
// that it can be fuzzed on its own.
//
// Command frame: STX, command, ETX, XOR of the three. Reply frame: STX, two
// bytes nobody reads, the text "value/value/x/y", ETX, and a check byte
// equal to the XOR of every byte from STX through ETX.
class ElsiFrame
{
public:
    enum Result {
        Pending,  // the byte was taken, no frame yet
        Complete, // a frame with a right check byte: payload() holds it
        BadCheck, // the check byte differs; the frame is dropped
        Overflow  // no frame end within maxFrameSize bytes; they are dropped
    };

    enum Content {
        Valid,
        BadFormat,    // not four fields separated by '/'
        UnknownContent, // the first two fields differ
        BadNumber     // the first field is no whole number
    };

    // Far above any reply; bytes that never end in a frame go at this size.
    static constexpr int maxFrameSize = 256;

    static QByteArray command(char cmd);

    Result take(unsigned char byte);
    // The frame from its fourth byte, ETX included.
    QByteArray payload() const { return m_payload; }

    static Content parse(const QByteArray &payload, int *value);

private:
    QByteArray m_buffer;
    QByteArray m_payload;
    bool m_endSeen = false;
};
