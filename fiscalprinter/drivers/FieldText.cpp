/*
 * Replaces characters that would break a command field and reads integers back. safe swaps one
 * character for one, so text lengths stay the same.
 */
#include "FieldText.h"

#include <limits>

namespace FieldText {

QString safe(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c == QLatin1Char(';'))
            c = QLatin1Char(',');
        else if (c == QLatin1Char('"'))
            c = QLatin1Char('\'');
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return out;
}

bool toInt(const QByteArray &field, int *value)
{
    bool ok = false;
    const qint64 wide = field.trimmed().toLongLong(&ok);
    // Reading 64 bits first lets 2147483648 be refused instead of wrapping negative.
    if (!ok || wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return false;
    *value = int(wide);
    return true;
}

} // namespace FieldText
