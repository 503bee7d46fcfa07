/*
 * Stateless helpers that shape text and numbers for command fields and decode reply bytes.
 * Translation can lengthen a text ("€" becomes "EUR"), so it has to come before fit(), which sets
 * the final width.
 */
#include "TremolText.h"

#include "FieldText.h"

#include <QChar>

namespace TremolText {

QString translate(QString text)
{
    static const struct {
        ushort from;
        const char *to;
    } table[] = {
        {0x010D, "c"}, {0x0107, "c"}, {0x20AC, "EUR"}, {0x010C, "C"}, {0x0106, "C"},
        {0x0110, "Dj"}, {0x0111, "dj"}, {0x017D, "Z"}, {0x017E, "z"}, {0x0160, "S"},
        {0x0161, "s"}, {0x00F8, "*"}, {0x0438, "*"},
    };
    for (const auto &r : table)
        text.replace(QChar(r.from), QLatin1String(r.to));
    return text;
}

QString field(const QString &text)
{
    return FieldText::safe(text);
}

QString fit(const QString &text, int width)
{
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

QString zeros(const QString &text, int width)
{
    return text.rightJustified(width, QLatin1Char('0'));
}

// Two decimals with a point, whatever the system locale: 3.5 gives "3.50".
QString amount(double value)
{
    // No "-0.00" for a zero that came out of a negation.
    return QString::number(value == 0.0 ? 0.0 : value, 'f', 2);
}

QString quantity(double value)
{
    return QString::number(value == 0.0 ? 0.0 : value, 'f', 3);
}

QString text(const QByteArray &data)
{
    // The bytes "AB", 0, "CD" read as "AB"; without a zero byte all the data are decoded.
    const int zero = data.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? data : data.left(zero));
}

} // namespace TremolText
