/*
 * Holds the parsing and checking rules for card numbers sent as hex text. The free functions keep
 * no state and judge one complete payload, while OldFraming is fed a line byte by byte and
 * remembers its place between calls.
 */
#include "HexCardText.h"

#include <QChar>

namespace HexCardText {

bool isCommandLetter(char byte)
{
    return QChar::fromLatin1(byte).isLower();
}

QString codeText(const QByteArray &payload)
{
    return QString::fromUtf8(payload.constData(), int(qstrnlen(payload.constData(), uint(payload.size()))));
}

CodeCheck checkXorCode(const QByteArray &payload)
{
    if (payload.size() != 10)
        return CodeCheck::BadLength;
    // fromHex skips foreign characters, so ten characters can yield fewer than five bytes; the XOR
    // then runs over what is left.
    const QByteArray bytes = QByteArray::fromHex(payload);
    char sum = 0;
    for (const char b : bytes)
        sum ^= b;
    return sum == 0 ? CodeCheck::Accepted : CodeCheck::BadChecksum;
}

QString wiegandCode(const QByteArray &payload)
{
    bool ok = false;
    const qint32 frame = payload.toInt(&ok, 16);
    // The shift drops the trailing parity bit and the mask the leading one: "2000246" becomes
    // 0x1000123, then 0x123, and returns "291".
    const qint32 number = ok ? ((frame >> 1) & 0xFFFFFF) : 0;
    return QString::number(number);
}

OldFraming::Result OldFraming::take(char byte, QByteArray *command)
{
    // State 0 waits for "~", 1 compares the address, 2 collects. After "~" and the address,
    // "k12\r\n" reports "k12" at the "\r", and the "\n" is ignored in state 0.
    switch (m_state) {
    case 0:
        if (byte == '~')
            m_state = 1;
        return Nothing;
    case 1:
        m_state = byte == m_address ? 2 : 0;
        return Nothing;
    default:
        break;
    }
    const QChar c = QChar::fromLatin1(byte);
    if (c.isLower()) {
        // A new command letter ends the one being collected.
        const bool had = !m_buffer.isEmpty();
        // *command is written only when Command is returned; otherwise the caller's array stays
        // untouched.
        if (had)
            *command = m_buffer;
        m_buffer = QByteArray(1, byte);
        return had ? Command : Nothing;
    }
    if (c.isDigit() || c.isUpper()) {
        if (m_buffer.isEmpty())
            return Nothing;
        // The limit includes the letter. The character after the 64th drops the command, and the
        // rest is ignored until a new "~".
        if (m_buffer.size() >= maxCommand) {
            m_buffer.clear();
            m_state = 0;
            return Overflow;
        }
        m_buffer.append(byte);
        return Nothing;
    }
    // Any other byte terminates the frame.
    const bool had = !m_buffer.isEmpty();
    if (had)
        *command = m_buffer;
    m_buffer.clear();
    m_state = 0;
    return had ? Command : Nothing;
}

} // namespace HexCardText
