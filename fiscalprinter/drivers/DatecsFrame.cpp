/*
 * Builds the host's request frame and converts the 16-bit sum to and from its four check
 * characters, so requests and replies share one checksum rule.
 */
#include "DatecsFrame.h"

quint16 DatecsFrame::sum(const QByteArray &bytes, int from, int to)
{
    quint16 total = 0;
    for (int i = qMax(from, 0); i <= to && i < bytes.size(); ++i)
        total = quint16(total + uchar(bytes.at(i)));
    return total;
}

QByteArray DatecsFrame::checkText(quint16 sum)
{
    QByteArray text(4, '0');
    for (int i = 0; i < 4; ++i)
        text[i] = char(0x30 + ((sum >> (12 - 4 * i)) & 0x0F));
    return text;
}

// Indexes without a bounds check, so four bytes must exist from at; "01:?" gives 0x01AF.
quint16 DatecsFrame::checkValue(const QByteArray &bytes, int at)
{
    quint16 value = 0;
    for (int i = 0; i < 4; ++i)
        value = quint16((value << 4) | (uchar(bytes.at(at + i)) & 0x0F));
    return value;
}

QByteArray DatecsFrame::request(quint8 sequence, quint8 code, const QByteArray &data)
{
    if (data.size() > maxRequestData)
        return QByteArray();
    QByteArray frame;
    frame.reserve(data.size() + 10);
    frame.append(start);
    frame.append(char(data.size() + requestLengthOffset));
    frame.append(char(sequence));
    frame.append(char(code));
    frame.append(data);
    frame.append(endOfData);
    // The sum covers LEN through the end-of-data byte, so it is taken before anything further is
    // appended.
    frame.append(checkText(sum(frame, 1, frame.size() - 1)));
    frame.append(end);
    return frame;
}
