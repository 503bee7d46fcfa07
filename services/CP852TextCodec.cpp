/*
 * Converts text one unit at a time, in both directions, by searching one shared table. A unit
 * without a row keeps its value, cut to eight bits on the way out. Nothing is carried from call to
 * call, so the ConverterState is not used.
 */
#include "CP852TextCodec.h"

namespace {

struct Letter {
    ushort unicode;
    uchar byte;
};

// Each row serves both directions and the first match wins, so neither column may hold a value
// twice.
const Letter letters[] = {
    {0x0106, 0x8F}, {0x0107, 0x86}, // Ć ć
    {0x010C, 0xAC}, {0x010D, 0x9F}, // Č č
    {0x0110, 0xD1}, {0x0111, 0xD0}, // Đ đ
    {0x0160, 0xE6}, {0x0161, 0xE7}, // Š š
    {0x017D, 0xA6}, {0x017E, 0xA7}, // Ž ž
};

} // namespace

CP852TextCodec::CP852TextCodec() = default;

CP852TextCodec::~CP852TextCodec() = default;

QByteArray CP852TextCodec::name() const
{
    return QByteArrayLiteral("IBM852");
}

QList<QByteArray> CP852TextCodec::aliases() const
{
    return {QByteArrayLiteral("IBM852"), QByteArrayLiteral("QT852"), QByteArrayLiteral("CP852"),
            QByteArrayLiteral("ibm-852"), QByteArrayLiteral("csPCp852")};
}

int CP852TextCodec::mibEnum() const
{
    return 2010;
}

QString CP852TextCodec::convertToUnicode(const char *in, int length, ConverterState *) const
{
    QString out;
    if (length <= 0)
        return out;
    out.reserve(length);
    for (int i = 0; i < length; ++i) {
        const uchar byte = uchar(in[i]);
        ushort unicode = byte;
        for (const Letter &letter : letters) {
            if (letter.byte == byte) {
                unicode = letter.unicode;
                break;
            }
        }
        out.append(QChar(unicode));
    }
    return out;
}

QByteArray CP852TextCodec::convertFromUnicode(const QChar *in, int length, ConverterState *) const
{
    QByteArray out;
    if (length <= 0)
        return out;
    // One byte per UTF-16 unit, so a surrogate pair gives two; the loop fills every byte resize()
    // leaves unset.
    out.resize(length);
    for (int i = 0; i < length; ++i) {
        const ushort unicode = in[i].unicode();
        // Only the fallback: U+0107 starts as 0x07 and its row turns it into 0x86.
        uchar byte = uchar(unicode & 0xFF);
        for (const Letter &letter : letters) {
            if (letter.unicode == unicode) {
                byte = letter.byte;
                break;
            }
        }
        out[i] = char(byte);
    }
    return out;
}
