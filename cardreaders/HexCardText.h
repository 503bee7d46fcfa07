#pragma once

#include <QByteArray>
#include <QString>

// The text protocol of the hex card readers without the component around
// it: command letters, the older "~"-framing, and the two ways a card
// number is checked. Plain code, so the parser can be fuzzed on its own.
namespace HexCardText {

// A command starts with a lower-case letter (Latin-1 included).
bool isCommandLetter(char byte);

// The card number as text: UTF-8 up to the first zero byte.
QString codeText(const QByteArray &payload);

enum class CodeCheck { Accepted, BadChecksum, BadLength };
// Ten hexadecimal characters whose bytes XOR to zero (the fifth byte is the
// XOR of the first four); characters that are not hex digits are skipped.
CodeCheck checkXorCode(const QByteArray &payload);

// A 26-bit Wiegand frame in hex, parity bits dropped, as a decimal number;
// text that is no signed 32-bit hex number counts as 0.
QString wiegandCode(const QByteArray &payload);

// The older framing: "~", the address byte, commands (a lower-case letter
// followed by digits and upper-case letters) and a terminator.
class OldFraming
{
public:
    // A collected command longer than this is garbage, not a card number.
    static constexpr int maxCommand = 64;

    enum Result { Nothing, Command, Overflow };

    explicit OldFraming(char address = 0)
        : m_address(address)
    {
    }

    // One byte of the line; Command when a command ended with it (it is then
    // in *command), Overflow when a command outgrew maxCommand and was dropped.
    Result take(char byte, QByteArray *command);

    int state() const { return m_state; }
    const QByteArray &buffer() const { return m_buffer; }

private:
    char m_address;
    int m_state = 0;
    QByteArray m_buffer;
};

} // namespace HexCardText
