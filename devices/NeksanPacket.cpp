/*
 * Sorts a received packet into a kind by its leading digits, and builds the two outgoing messages
 * from fixed bytes. parse() gets the digits from digitsOf() and tries the known heads with
 * startsWith(); a packet that matches none stays Unknown. The messages begin with 0x02, while
 * parse() expects a packet without it.
 */
#include "NeksanPacket.h"

#include <QVector>

namespace {

// Stops before 0x03, so F0 D2 03 gives the digits 0 and 2. The high nibble is not checked here.
QVector<int> digitsOf(const QByteArray &packet)
{
    QVector<int> digits;
    digits.reserve(packet.size());
    for (const char byte : packet) {
        if (static_cast<unsigned char>(byte) == 0x03)
            break;
        digits.append(static_cast<unsigned char>(byte) & 0x0F);
    }
    return digits;
}

bool startsWith(const QVector<int> &digits, std::initializer_list<int> head)
{
    if (digits.size() < int(head.size()))
        return false;
    int i = 0;
    for (const int d : head) {
        if (digits.at(i++) != d)
            return false;
    }
    return true;
}

QByteArray bytes(std::initializer_list<unsigned char> list)
{
    QByteArray result;
    result.reserve(int(list.size()));
    for (const unsigned char b : list)
        result.append(static_cast<char>(b));
    return result;
}

} // namespace

NeksanPacket NeksanPacket::parse(const QByteArray &packet)
{
    NeksanPacket result;
    if (packet.isEmpty())
        return result;
    if (static_cast<unsigned char>(packet.at(0)) == 0x03) {
        result.kind = MuxReset;
        return result;
    }
    const QVector<int> digits = digitsOf(packet);
    // F0 D2 0F F0 3C E1 03 reads as 0 2 15 0 12 1: nozzle 1 is lifted. Without the sixth digit no
    // later head matches either, and the packet stays Unknown.
    if (startsWith(digits, {0, 2, 15, 0, 12}) && digits.size() >= 6) {
        result.kind = NozzleLifted;
        result.nozzle = digits.at(5);
        // The command is the line byte of the digit that decides the kind, here 12 with its
        // complement 3.
        result.command = 0x3C;
    } else if (startsWith(digits, {0, 2, 15, 0, 6})) {
        result.kind = PricesSet;
        result.command = 0x96;
    } else if (startsWith(digits, {0, 2, 15, 0, 14}) && digits.size() >= 6) {
        result.kind = PumpOn;
        result.nozzle = digits.at(5);
        result.command = 0x1E;
    } else if (startsWith(digits, {0, 2, 15, 0, 4})) {
        result.kind = Blocked;
        result.command = 0xB4;
    } else if (startsWith(digits, {0, 3})) {
        result.command = 0xC3;
        // Keeps at() below from reading past the end. A short total leaves sequence at 16, a value
        // no digit can have.
        if (digits.size() < totalDigits) {
            result.kind = ShortTotal;
            return result;
        }
        result.kind = Total;
        result.sequence = digits.at(sequenceDigit);
        result.nozzle = digits.at(nozzleDigit);
        result.notDispensed = digits.at(flagsDigit) & 1;
    } else if (startsWith(digits, {3, 1})) {
        result.kind = PriceEcho;
    } else if (startsWith(digits, {3, 4})) {
        result.kind = BlockEcho;
    }
    return result;
}

QByteArray NeksanPacket::blockMessage()
{
    return bytes({0x02, 0xC3, 0xB4, 0x0F, 0xF0, 0xF0, 0x03});
}

QByteArray NeksanPacket::priceMessage(int dispenser)
{
    // The prices are constants of these two messages.
    QByteArray message = bytes({0x02, 0xC3, 0xE1, 0x0F});
    message.append(QByteArray(10, char(0xF0)));
    message.append(bytes({0xD2, 0x69, 0xF0, 0xF0, 0xB4, 0x69, 0xF0, 0xF0, 0xF0, 0xF0}));
    message.append(QByteArray(6, char(0xF0)));
    message.append(bytes({0x87, 0x69, 0xF0, 0xF0, 0xF0, 0xF0, 0x87, 0x69, 0xE1, 0xD2}));
    if (dispenser < 3) {
        message.append(bytes({0xF0, 0xB4, 0xF0, 0xF0, 0xF0, 0xF0, 0xD2, 0xD2, 0x69, 0xF0, 0xF0, 0xE1, 0xF0, 0x03}));
        return message;
    }
    // Positions 22 and 23 are the last two 0xF0 of the first mixed group, which starts at 14; the
    // digits 0 0 become 5 9. Bytes inserted ahead of them would shift both positions.
    message[22] = char(0xA5);
    message[23] = char(0x69);
    message.append(bytes({0xC3, 0xB4, 0xF0, 0xF0, 0xF0, 0xF0, 0xD2, 0xA5, 0x69, 0xF0, 0xF0, 0xB4, 0xF0, 0xD2, 0x69,
                          0xF0, 0xF0, 0xE1, 0x03}));
    return message;
}
