/*
 * Turns template bytes into a printable ticket in two separate steps: decodeEscapes() makes raw
 * bytes of the escapes, then one of the fill() overloads swaps bracketed names for a row's values.
 * The functions share no state and work on copies, so one decoded template can serve many tickets.
 * Only the JSON overload passes its values through translate(); the record overload writes them as
 * plain UTF-8.
 */
#include "TicketTemplate.h"

#include <QSqlField>
#include <QVariant>
#include <QVariantMap>

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QByteArray placeholder(const QString &name)
{
    return '[' + name.toUtf8() + ']';
}

} // namespace

QByteArray TicketTemplate::decodeEscapes(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const char c = text.at(i);
        // Both digits must lie inside the text, so a "%4" at the very end is copied as written.
        // "%1B" gives 1 * 16 + 11 = 27, and the output is not scanned again: "%2541" becomes
        // "%41".
        if (c == '%' && i + 2 < n) {
            const int high = hexDigit(text.at(i + 1));
            const int low = hexDigit(text.at(i + 2));
            if (high >= 0 && low >= 0) {
                out.append(char(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

QByteArray TicketTemplate::fill(QByteArray ticket, const QSqlRecord &record)
{
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        ticket.replace(placeholder(field.name()), field.value().toString().toUtf8());
    }
    return ticket;
}

QByteArray TicketTemplate::fill(QByteArray ticket, const QJsonObject &row)
{
    const QVariantMap members = row.toVariantMap();
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        const QByteArray bytes = it.value().toByteArray();
        // Read as text up to a first NUL, as the bytes would be on paper.
        const QString value = QString::fromUtf8(bytes.constData());
        ticket.replace(placeholder(it.key()), translate(value));
    }
    return ticket;
}

QByteArray TicketTemplate::translate(const QString &in)
{
    static const struct {
        ushort letter;
        char replacement;
    } table[] = {
        {0x0160, '['}, {0x0161, '{'}, {0x017D, '@'}, {0x017E, '`'}, {0x0110, '\\'},
        {0x0111, '|'}, {0x010C, '^'}, {0x010D, '~'}, {0x0106, ']'}, {0x0107, '}'},
    };
    // One character replaces one, so the length in characters stays the same: "Šećer" becomes
    // "[e}er".
    QString out = in;
    for (QChar &c : out) {
        for (const auto &entry : table) {
            if (c.unicode() == entry.letter) {
                c = QChar::fromLatin1(entry.replacement);
                break;
            }
        }
    }
    return out.toUtf8();
}
