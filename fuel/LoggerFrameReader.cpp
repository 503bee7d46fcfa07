#include "LoggerFrameReader.h"

#include "Checksum.h"

LoggerFrameReader::Result LoggerFrameReader::take(uchar byte)
{
    const int n = m_received;
    m_frame[n] = byte;
    m_length = n + 1;
    switch (n) {
    case 0:
        m_received = byte == 0xD5 ? 1 : 0;
        return Pending;
    case 1:
        // A repeated start byte keeps the reader at the start of a frame.
        if (byte == 0x00) {
            m_received = 2;
        } else if (byte == 0xD5) {
            m_frame[0] = byte;
            m_received = 1;
        } else {
            m_received = 0;
        }
        return Pending;
    case 5:
        // The length byte decides how far the frame reaches: it must hold
        // at least its check byte and must end inside the buffer.
        if (byte == 0 || byte > maxDataLength) {
            m_received = 0;
            return BadLength;
        }
        m_received = n + 1;
        return Pending;
    default:
        break;
    }
    m_received = n + 1;
    if (n < headerSize || m_received <= m_frame[5] + 5)
        return Pending;
    m_received = 0;
    return crc8(m_frame, m_length) == 0 ? Frame : BadCheck;
}
