#pragma once

#include <QtGlobal>

// Takes the Camel printer's bytes one at a time. A framed reply is stored
// from its STX on and checked against its check byte; a lone control byte
// (EOT, ENQ, ACK, NAK) is a reply by itself. The buffer is the printer's
// own 256 bytes: a frame that runs on past 255 bytes starts the receiver
// over instead of growing it.
class CamelFrameReader
{
public:
    enum Result {
        Pending,  // nothing to decode yet
        Reply,    // buffer() holds a reply of replyLength() bytes after position 0
        LrcError, // the frame's check byte did not match; the frame is dropped
    };

    static constexpr int bufferSize = 256;
    static constexpr int maxLength = 255;

    // After a Reply the receiver is ready for the next one; the buffer keeps
    // the reply until the next byte.
    Result feed(uchar byte);
    void reset();

    // Position 0 holds the STX of a framed reply, or the control byte of a
    // lone one; a framed reply's data and ETX follow from position 1.
    const uchar *buffer() const { return m_buffer; }
    // Bytes of the reply after position 0 (data and ETX of a frame; 0 for a
    // lone control byte). Never negative.
    int replyLength() const { return m_replyLength; }

    int length() const { return m_length; }
    bool inFrame() const { return m_inFrame; }
    bool awaitingCheck() const { return m_end; }

private:
    uchar m_buffer[bufferSize] = {};
    int m_length = 0;
    int m_replyLength = 0;
    bool m_inFrame = false;
    bool m_end = false;
};
