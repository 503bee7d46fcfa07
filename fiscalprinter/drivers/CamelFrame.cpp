/*
 * Turns a command into the bytes for the line, framing it unless it is raw.
 */
#include "CamelFrame.h"

#include "Checksum.h"

namespace CamelFrame {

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
    // Command "6" (0x36) gives 02 36 03 35, as 0x36 XOR 0x03 is 0x35.
    frame.append(char(checksumXor8(reinterpret_cast<const uchar *>(frame.constData()) + 1, frame.size() - 1)));
    return frame;
}

} // namespace CamelFrame
