/*
 * Builds and checks frames and picks out their parts. build() and isGood() rest on the same
 * arithmetic, while the accessors guard only against short input, so a received frame has to pass
 * isGood() before their results mean anything.
 */
#include "EpsonFrame.h"

namespace EpsonFrame {

quint8 nextSequence(quint8 sequence)
{
    ++sequence;
    if (sequence == 0)
        ++sequence;
    return sequence;
}

quint8 checksum(const QByteArray &covered)
{
    quint8 sum = 0;
    for (const char byte : covered)
        sum = quint8(sum + quint8(byte));
    // For sequence 01, code 2E and no data the sum is 2F and the check byte D1, which brings the
    // total to 0 modulo 256.
    return quint8(0x100 - sum);
}

QByteArray build(quint8 sequence, quint8 code, const QByteArray &data)
{
    QByteArray frame;
    frame.reserve(data.size() + HeaderSize + 1);
    frame.append(char(0xAA));
    frame.append(char(0x55));
    frame.append(char(0x00));
    frame.append(char(sequence));
    frame.append(char(code));
    frame.append(char(quint8(data.size())));
    frame.append(data);
    // Skips AA 55 00, which the check byte does not cover.
    frame.append(char(checksum(frame.mid(3))));
    return frame;
}

bool isGood(const QByteArray &frame)
{
    // The minimum size is tested first, since at(5) needs the length byte to exist.
    if (frame.size() < HeaderSize + 1 || frame.size() != quint8(frame.at(5)) + HeaderSize + 1)
        return false;
    if (quint8(frame.at(0)) != 0xAA || quint8(frame.at(1)) != 0x55 || frame.at(2) != 0)
        return false;
    quint8 sum = 0;
    for (int i = 3; i < frame.size(); ++i)
        sum = quint8(sum + quint8(frame.at(i)));
    return sum == 0;
}

quint8 sequenceOf(const QByteArray &frame)
{
    return frame.size() > 3 ? quint8(frame.at(3)) : 0;
}

quint8 codeOf(const QByteArray &frame)
{
    return frame.size() > 4 ? quint8(frame.at(4)) : 0;
}

QByteArray dataOf(const QByteArray &frame)
{
    if (frame.size() <= HeaderSize)
        return QByteArray();
    return frame.mid(HeaderSize, qMin(int(quint8(frame.at(5))), frame.size() - HeaderSize - 1));
}

} // namespace EpsonFrame
