#include "CamelFrame.h"

namespace CamelFrame {

uchar lrc(const uchar *data, int length)
{
    uchar sum = 0;
    for (int i = 0; i < length; ++i)
        sum ^= data[i];
    return sum;
}

uchar lrc(const QByteArray &bytes)
{
    return lrc(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
}

bool isRaw(const QByteArray &command)
{
    return command.isEmpty() || qint8(command.at(0)) <= 0x1F;
}

QByteArray build(const QByteArray &command)
{
    if (isRaw(command))
        return command;
    QByteArray frame;
    frame.reserve(command.size() + 3);
    frame.append(char(STX));
    frame.append(command);
    frame.append(char(ETX));
    frame.append(char(lrc(reinterpret_cast<const uchar *>(frame.constData()) + 1, frame.size() - 1)));
    return frame;
}

} // namespace CamelFrame
