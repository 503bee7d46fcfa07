#include "TremolFrameReader.h"

#include "TremolFrame.h"

TremolFrameReader::Event TremolFrameReader::take(uchar byte)
{
    if (byte == uchar(TremolFrame::NAK))
        return Nak;
    if (byte == uchar(TremolFrame::RETRY))
        return Retry;
    if (m_buffer.isEmpty()) {
        if (byte == uchar(TremolFrame::STX) || byte == uchar(TremolFrame::ACK))
            m_buffer.append(char(byte));
        return None;
    }
    m_buffer.append(char(byte));
    if (byte == uchar(TremolFrame::LF))
        return complete();
    if (m_buffer.size() >= MaxFrame) {
        m_frame = m_buffer;
        m_buffer.clear();
        return Overflow;
    }
    return None;
}

TremolFrameReader::Event TremolFrameReader::complete()
{
    m_frame = m_buffer;
    m_buffer.clear();
    m_data.clear();
    const int size = m_frame.size();
    // Lead byte, at least one covered byte, two checks and LF.
    if (size < 5)
        return TooShort;
    // Only the low four bits of each check character count.
    quint8 sum = quint8(((m_frame.at(size - 3) & 0x0F) << 4) | (m_frame.at(size - 2) & 0x0F));
    sum ^= TremolFrame::checksum(m_frame, 1, size - 3);
    if (sum != 0)
        return BadChecksum;
    if (m_frame.at(0) == TremolFrame::STX) {
        if (size <= 6)
            return TooShort;
        // The 4-bit-per-character check misses one damaged frame in a few
        // thousand: a frame that lost or gained a byte is caught by its
        // length byte (modulo 256, as the device counts).
        const int declared = quint8(quint8(m_frame.at(1)) - 0x23);
        if (declared != size - 7)
            return BadLength;
        m_sequence = quint8(m_frame.at(2));
        m_code = uchar(m_frame.at(3));
        m_data = m_frame.mid(4, declared);
        return Reply;
    }
    if (size != 7)
        return TooShort;
    m_sequence = quint8(m_frame.at(1));
    m_printerError = (m_frame.at(2) ^ 0x30) & 0xFF;
    m_commandError = (m_frame.at(3) ^ 0x30) & 0xFF;
    m_commandErrorZero = m_frame.at(3) == '0';
    return Ack;
}
