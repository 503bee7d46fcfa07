#include "EMIPacketReader.h"

#include "Checksum.h"

void EMIPacketReader::reset()
{
    m_length = 0;
    m_expectedEnd = 0;
}

EMIPacketReader::Result EMIPacketReader::take(uchar byte)
{
    if (m_length == capacity) {
        // Never stored past the buffer: a stream that does not complete a
        // packet within it is noise, and this byte starts over.
        reset();
        m_buffer[m_length++] = byte;
        return Overflow;
    }
    m_buffer[m_length++] = byte;
    if (m_expectedEnd == 0) {
        // The address and one more byte come before the marker; one in the
        // first two places cannot open a packet.
        const int index = m_length - 1;
        if (byte == marker && index >= 2)
            m_expectedEnd = index + 6;
        return Collecting;
    }
    if (m_length != m_expectedEnd + 1)
        return Collecting;

    const int e = m_expectedEnd;
    Result result = Card;
    if (crc8(m_buffer, e + 1) != 0) {
        result = CrcError;
    } else if (uchar(m_buffer[e - 5] ^ m_buffer[e - 4] ^ m_buffer[e - 3] ^ m_buffer[e - 2]) != m_buffer[e - 1]) {
        result = XorError;
    } else if (m_buffer[e - 8] != m_address) {
        m_receivedAddress = m_buffer[e - 8];
        result = OtherAddress;
    } else {
        const char number[4] = {char(m_buffer[e - 2]), char(m_buffer[e - 3]), char(m_buffer[e - 4]), char(m_buffer[e - 5])};
        m_code = QString::fromLatin1(QByteArray(number, 4).toHex().toUpper());
    }
    reset();
    return result;
}

QByteArray EMIPacketReader::answer(uchar address, bool accept, uchar byte4)
{
    uchar packet[11] = {0x00, address, 0x80, uchar(accept ? 0x15 : 0x12), byte4, 0, 0, 0, 0, 0, 0};
    static const uchar acceptTail[5] = {0x79, 0x97, 0xA5, 0xA3, 0x2C};
    static const uchar refuseTail[5] = {0x87, 0x87, 0x87, 0x77, 0x2B};
    const uchar *tail = accept ? acceptTail : refuseTail;
    for (int i = 0; i < 5; ++i)
        packet[5 + i] = tail[i];
    packet[10] = crc8(packet, 10);
    return QByteArray(reinterpret_cast<const char *>(packet), 11);
}
