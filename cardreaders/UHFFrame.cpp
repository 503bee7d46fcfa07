/*
 * Builds request frames for a UHF reader, reassembles its answers from single bytes and extracts
 * their fields. The accessors expect a frame that Reader::take() has completed, and the tag
 * functions expect the output of data().
 */
#include "UHFFrame.h"

namespace UHFFrame {

uchar sum(const QByteArray &bytes)
{
    uchar s = 0;
    for (const char b : bytes)
        s = uchar(s + uchar(b));
    return s;
}

QByteArray request(uchar address, uchar command, const QByteArray &data)
{
    QByteArray frame;
    frame.reserve(data.size() + 5);
    frame.append(char(requestStart));
    frame.append(char(address));
    frame.append(char((data.size() + 2) & 0xFF));
    frame.append(char(command));
    frame.append(data);
    // The sum is taken before the check byte is appended, making the whole frame add up to 0
    // modulo 256.
    frame.append(char(uchar(-sum(frame))));
    return frame;
}

Reader::Result Reader::take(uchar byte)
{
    if (m_buffer.isEmpty()) {
        if (byte != answerStart)
            return Stray;
        m_buffer.append(char(byte));
        return Collecting;
    }
    m_buffer.append(char(byte));
    // The length byte counts what follows it, so a length of 2 completes at five bytes, the
    // minimum accepted.
    if (m_buffer.size() <= 4 || m_buffer.size() < uchar(m_buffer.at(2)) + 3)
        return Collecting;
    m_frame = m_buffer;
    m_buffer.clear();
    return sum(m_frame) == 0 ? Frame : BadCheck;
}

uchar address(const QByteArray &frame)
{
    return frame.size() > 1 ? uchar(frame.at(1)) : 0;
}

uchar status(const QByteArray &frame)
{
    return frame.size() > 3 ? uchar(frame.at(3)) : 0;
}

QByteArray data(const QByteArray &frame)
{
    // A length byte below 2 (possible on the line) leaves no data bytes.
    const int length = uchar(frame.size() > 2 ? frame.at(2) : 0) - 2;
    if (length <= 0 || frame.size() < 4 + length)
        return QByteArray();
    return frame.mid(4, length);
}

// Most significant byte first: 01 02 gives 258, and empty data gives 0.
quint32 tagCount(const QByteArray &answerData)
{
    quint32 n = 0;
    for (const char b : answerData)
        n = (n << 8) + uchar(b);
    return n;
}

QStringList tagCodes(const QByteArray &answerData)
{
    constexpr int record = 14;
    constexpr int lead = 3;
    QStringList codes;
    const int count = answerData.size() / record;
    for (int i = 0; i < count; ++i) {
        // With 28 bytes count is 2, but the second record would end at 31, so one code results.
        const int offset = lead + record * i;
        // The records start after the lead-in, so the last one may be cut short.
        if (offset + record > answerData.size())
            break;
        codes.append(QString::fromLatin1(answerData.mid(offset, record).toHex()));
    }
    return codes;
}

} // namespace UHFFrame
