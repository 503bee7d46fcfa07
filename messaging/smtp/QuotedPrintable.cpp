/*
 * Converts between bytes and quoted-printable text. encode escapes CR and LF like other control
 * bytes and inserts no line breaks; MimePart passes its result to MimeContentFormatter, which adds
 * the soft breaks. decode undoes both the escapes and the soft breaks, and keeps an "=" that
 * starts neither as it is.
 */
#include "QuotedPrintable.h"

namespace {

// Lower-case digits are accepted too, though encode writes upper case; -1 marks a character that
// is not a hex digit.
int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

QString QuotedPrintable::encode(const QByteArray &input)
{
    static const char digits[] = "0123456789ABCDEF";
    QString output;
    // Room for the worst case, in which each byte becomes a three-character escape.
    output.reserve(input.size() * 3);
    for (int i = 0; i < input.size(); ++i) {
        const uchar byte = static_cast<uchar>(input.at(i));
        // A blank at the very end would end the part's last line, where mail
        // transports may strip it: it is escaped there.
        const bool trailingBlank = byte == ' ' && i == input.size() - 1;
        if (byte >= 0x20 && byte <= 0x7E && byte != '=' && !trailingBlank) {
            output.append(QLatin1Char(static_cast<char>(byte)));
        } else {
            output.append(QLatin1Char('='));
            output.append(QLatin1Char(digits[byte >> 4]));
            output.append(QLatin1Char(digits[byte & 0x0F]));
        }
    }
    return output;
}

QByteArray QuotedPrintable::decode(const QString &input)
{
    QByteArray output;
    output.reserve(input.size());
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        if (c.unicode() > 0xFF) {
            output.append('\0');
            continue;
        }
        if (c == QLatin1Char('=')) {
            // Soft line break: "=" before CR LF (or a bare LF) joins the lines.
            if (i + 2 < input.size() && input.at(i + 1) == QLatin1Char('\r') && input.at(i + 2) == QLatin1Char('\n')) {
                i += 2;
                continue;
            }
            if (i + 1 < input.size() && input.at(i + 1) == QLatin1Char('\n')) {
                i += 1;
                continue;
            }
            if (i + 2 < input.size()) {
                const int high = hexValue(input.at(i + 1));
                const int low = hexValue(input.at(i + 2));
                if (high >= 0 && low >= 0) {
                    // For =C3, 12 * 16 + 3 gives byte 195. The loop's own step passes the "=", the
                    // line below passes the two digits.
                    output.append(static_cast<char>(high * 16 + low));
                    i += 2;
                    continue;
                }
            }
        }
        output.append(static_cast<char>(c.unicode()));
    }
    return output;
}
