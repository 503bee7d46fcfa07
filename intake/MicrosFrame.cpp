/*
 * Takes request bytes apart into tagged fields and typed values, and builds the reply bytes. No
 * state is kept between calls, so the order of calls is up to the caller. Bytes that do not fit
 * give zero, an empty or a shortened value instead of an error, so a caller cannot tell a
 * malformed number from a real 0.
 */
#include "MicrosFrame.h"

#include <cmath>

namespace MicrosFrame {

bool hasHeader(const QByteArray &frame)
{
    return frame.size() >= minimumSize;
}

char kind(const QByteArray &frame)
{
    return frame.isEmpty() ? char(0) : frame.at(0);
}

char opcode(const QByteArray &frame)
{
    return frame.size() > 3 ? frame.at(3) : char(0);
}

QList<Field> fields(const QByteArray &frame)
{
    QList<Field> result;
    int offset = 1;
    // The bytes 31 01 01 03 04 02 31 32 give tag 1 with value 03 at offset 1, then tag 4 with "12"
    // at offset 4.
    while (offset < frame.size()) {
        Field field;
        field.tag = quint8(frame.at(offset));
        if (field.tag == 0)
            break;
        const int length = offset + 1 < frame.size() ? int(quint8(frame.at(offset + 1))) : 0;
        if (offset + 2 < frame.size())
            field.value = frame.mid(offset + 2, length);
        result << field;
        offset += length + 2;
    }
    return result;
}

int integer(const QByteArray &value)
{
    // Nine digits always fit an int; ten might not. A sign also gives 0.
    if (value.isEmpty() || value.size() > 9)
        return 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return 0;
    }
    return value.toInt();
}

double decimal(const QByteArray &value)
{
    bool ok = false;
    const double read = value.toDouble(&ok);
    return ok && std::isfinite(read) && std::fabs(read) < 1e9 ? read : 0.0;
}

QString text(const QByteArray &value)
{
    const int zero = value.indexOf('\0');
    return QString::fromUtf8(zero >= 0 ? value.left(zero) : value);
}

int firstByte(const QByteArray &value)
{
    return value.isEmpty() ? 0 : int(quint8(value.at(0)));
}

QByteArray reply(char opcode, bool success, char finished, const QString &error)
{
    QByteArray frame;
    frame.reserve(7 + 2 + 255);
    frame.append(finished).append(char(0x01)).append(char(0x01)).append(opcode);
    frame.append(char(0x02)).append(char(0x01)).append(success ? char(0x01) : char(0x02));
    if (success || error.isEmpty())
        return frame;
    QByteArray bytes = error.toUtf8();
    if (bytes.size() > 255) {
        // The byte at cut is the first one dropped; a two-byte character at 254 and 255 moves cut
        // to 254.
        int cut = 255;
        // Back to the first byte of a character (continuation bytes are 10xxxxxx).
        while (cut > 0 && (quint8(bytes.at(cut)) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    frame.append(char(0x03)).append(char(bytes.size())).append(bytes);
    return frame;
}

} // namespace MicrosFrame
