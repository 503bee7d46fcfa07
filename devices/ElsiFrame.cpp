/*
 * Builds commands and reassembles replies byte by byte, so a reply may arrive in pieces of any
 * size. After take() returns Complete, payload() is what parse() expects.
 */
#include "ElsiFrame.h"

#include <QList>

namespace {
constexpr char stx = 0x02;
constexpr char etx = 0x03;
} // namespace

QByteArray ElsiFrame::command(char cmd)
{
    QByteArray frame;
    frame.reserve(4);
    frame.append(stx).append(cmd).append(etx);
    // STX xor ETX is 1, so for 'A' (0x41) the check byte is 0x40.
    frame.append(char(stx ^ cmd ^ etx));
    return frame;
}

ElsiFrame::Result ElsiFrame::take(unsigned char byte)
{
    if (m_endSeen) {
        // Whatever follows ETX is the check byte.
        m_endSeen = false;
        unsigned char sum = 0;
        for (const char c : qAsConst(m_buffer))
            sum ^= static_cast<unsigned char>(c);
        const bool right = byte == sum;
        // A bad frame leaves the payload of the last good one in place.
        if (right)
            m_payload = m_buffer.mid(3);
        m_buffer.clear();
        return right ? Complete : BadCheck;
    }
    Result result = Pending;
    // An STX before any ETX starts over, which drops a truncated frame.
    if (byte == stx) {
        m_buffer.clear();
    } else if (m_buffer.size() >= maxFrameSize) {
        m_buffer.clear();
        result = Overflow;
    }
    if (byte == etx)
        m_endSeen = true;
    m_buffer.append(char(byte));
    return result;
}

ElsiFrame::Content ElsiFrame::parse(const QByteArray &payload, int *value)
{
    const QList<QByteArray> fields = payload.split('/');
    if (fields.size() != 4)
        return BadFormat;
    // "120/120/x/y" goes on to give 120, while "120/125/x/y" stops here.
    if (fields.at(0) != fields.at(1))
        return UnknownContent;
    bool ok = false;
    const int number = fields.at(0).toInt(&ok, 10);
    if (!ok)
        return BadNumber;
    if (value)
        *value = number;
    return Valid;
}
