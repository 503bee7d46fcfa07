#pragma once

#include <QByteArray>
#include <QtGlobal>

// The Camel printer's packet: STX, the command, ETX and one check byte,
// the XOR of every byte after STX up to and including ETX (checksumXor8).
// Control bytes (status requests, acknowledgements) travel on their own,
// unframed.
namespace CamelFrame {

enum : uchar {
    STX = 0x02,
    ETX = 0x03,
    EOT = 0x04,
    ENQ = 0x05,
    ACK = 0x06,
    DC1 = 0x11,
    NAK = 0x15,
    ETB = 0x17,
};

// True when the command goes out as it is: its first byte, read as a
// signed byte, is 0x1F or less (every control byte and every byte from
// 0x80 up), or it is empty.
bool isRaw(const QByteArray &command);

// What goes on the line for one command: the frame, or the command itself
// when it is raw.
QByteArray build(const QByteArray &command);

} // namespace CamelFrame
