#include "CamelFrameReader.h"

#include "CamelFrame.h"
#include "Checksum.h"

void CamelFrameReader::reset()
{
    m_length = 0;
    m_inFrame = false;
    m_end = false;
}

CamelFrameReader::Result CamelFrameReader::feed(uchar byte)
{
    // m_length never passes maxLength, so the store stays in the buffer.
    m_buffer[m_length] = byte;
    if (m_inFrame) {
        if (m_length + 1 > maxLength)
            reset(); // the byte is then looked at as a control byte below
        else
            ++m_length;
    }
    if (m_end) {
        // The check byte. A frame that fails it is dropped and the receiver
        // waits for the next STX: trying each following byte as the check
        // byte instead would swallow the printer's repeated, sound frame.
        const int n = m_length;
        if (n >= 2 && checksumXor8(m_buffer + 1, n - 2) != m_buffer[n - 1]) {
            reset();
            return LrcError;
        }
        m_replyLength = qMax(0, n - 2);
        reset();
        return Reply;
    }
    switch (byte) {
    case CamelFrame::EOT:
    case CamelFrame::ENQ:
    case CamelFrame::ACK:
    case CamelFrame::NAK:
        // A lone reply, also when it breaks into a frame: the frame is given up.
        m_buffer[0] = byte;
        m_replyLength = 0;
        reset();
        return Reply;
    case CamelFrame::ETX:
    case CamelFrame::ETB:
        m_end = true;
        return Pending;
    case CamelFrame::STX:
        m_buffer[0] = byte;
        m_inFrame = true;
        m_length = 1;
        return Pending;
    default:
        return Pending;
    }
}
