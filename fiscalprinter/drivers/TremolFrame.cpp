/*
 * Builds request frames and supplies the sequence and check bytes they carry.
 */
#include "TremolFrame.h"

QByteArray TremolFrame::request(quint8 sequence, uchar code, const QByteArray &data)
{
    QByteArray frame;
    frame.reserve(data.size() + 7);
    frame.append(STX);
    // The length wraps with more than 220 data bytes; the device decides
    // what to do with such a frame.
    frame.append(char(quint8(data.size() + 0x23)));
    frame.append(char(sequence));
    frame.append(char(code));
    frame.append(data);
    // Starts at 1 to leave STX out; the sum covers length through data.
    frame.append(checkCharacters(checksum(frame, 1, frame.size())));
    frame.append(LF);
    return frame;
}

quint8 TremolFrame::checksum(const QByteArray &bytes, int from, int to)
{
    quint8 sum = 0;
    for (int i = qMax(0, from); i < to && i < bytes.size(); ++i)
        sum ^= quint8(bytes.at(i));
    return sum;
}

// Splits the sum into two nibbles, each offset by 0x30: 0xA7 becomes 0x3A 0x37.
QByteArray TremolFrame::checkCharacters(quint8 sum)
{
    QByteArray chars;
    chars.append(char((sum >> 4) + 0x30));
    chars.append(char((sum & 0x0F) + 0x30));
    return chars;
}

quint8 TremolFrame::nextSequence(quint8 current)
{
    // Int arithmetic keeps 0xFF from wrapping to 0; 0x7F is followed by 0x21.
    const int next = current + 1;
    return next >= 0x80 ? 0x21 : quint8(next);
}
