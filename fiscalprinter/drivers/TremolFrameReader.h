#pragma once

#include <QByteArray>
#include <QtGlobal>

// Assembles what a Tremol device sends, one byte at a time: reply
// frames (STX ... LF), acknowledgements (ACK ... LF) and the single
// control bytes NAK and RETRY, which count even inside a frame. The
// buffer is bounded by the longest frame the length byte can describe.
class TremolFrameReader
{
public:
    enum Event {
        None,        // byte stored or dropped, nothing complete yet
        Nak,         // the device did not understand the request
        Retry,       // the device needs more time
        Reply,       // a reply frame: sequence, code, data
        Ack,         // an acknowledgement: sequence and the error pair
        BadChecksum, // a complete frame failed its check
        TooShort,    // a complete frame without room for its fields
        BadLength,   // a reply whose length byte names another size
        Overflow,    // no LF within the longest possible frame
    };

    // STX, length, sequence, code, 255 data bytes, two checks, LF.
    static constexpr int MaxFrame = 262;

    Event take(uchar byte);

    // The frame just completed (or dropped), for the log.
    QByteArray frame() const { return m_frame; }
    quint8 sequence() const { return m_sequence; }
    uchar code() const { return m_code; }
    QByteArray data() const { return m_data; }
    // The error pair of an acknowledgement, as codes 0 to 15.
    int printerError() const { return m_printerError; }
    int commandError() const { return m_commandError; }
    bool commandErrorIsZero() const { return m_commandErrorZero; }
    bool assembling() const { return !m_buffer.isEmpty(); }

private:
    Event complete();

    QByteArray m_buffer;
    QByteArray m_frame;
    quint8 m_sequence = 0;
    uchar m_code = 0;
    QByteArray m_data;
    int m_printerError = 0;
    int m_commandError = 0;
    bool m_commandErrorZero = false;
};
