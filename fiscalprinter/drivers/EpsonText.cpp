/*
 * Builds the texts and binary fields of the printer's command data. Each function takes plain
 * values and returns new ones, with no shared state. Free text goes through translate first and
 * then into a fixed-width field, as operatorRecord shows by joining line, name and id.
 */
#include "EpsonText.h"

#include <QStringList>
#include <QtMath>

namespace EpsonText {

QString translate(const QString &text, int maxChars)
{
    static const char *const spelling[][2] = {
        {"č", "c"}, {"ć", "c"}, {"Č", "C"}, {"Ć", "C"}, {"Đ", "Dj"}, {"€", "EUR"},
        {"đ", "dj"}, {"Ž", "Z"}, {"ž", "z"}, {"Š", "S"}, {"š", "s"},
    };
    QString result = text;
    for (const auto &pair : spelling)
        result.replace(QString::fromUtf8(pair[0]), QString::fromUtf8(pair[1]));
    // The cut comes after the respelling, so a letter spelt with two characters counts as two of
    // maxChars.
    if (maxChars >= 0)
        result = result.left(maxChars);
    // Through Latin-1 and back as UTF-8: what the device would read.
    QByteArray bytes = result.toLatin1();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    result = QString::fromUtf8(bytes);
    for (QChar &c : result) {
        const ushort u = c.unicode();
        const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        const bool wide = u > 0x7F && (c.isLetter() || c.category() == QChar::Number_DecimalDigit);
        // Symbols that are not punctuation, such as "+" or "=", become "?" as well.
        if (!plain && !wide && !c.isPunct() && !c.isSpace())
            c = QLatin1Char('?');
    }
    return result;
}

QByteArray fitted(const QString &text, int bytes)
{
    QByteArray out;
    for (int i = 0; i < text.size(); ++i) {
        int n = 1;
        // A surrogate pair is taken as one piece, since half of it has no valid UTF-8 form.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            n = 2;
        const QByteArray piece = text.mid(i, n).toUtf8();
        if (out.size() + piece.size() > bytes)
            break;
        out.append(piece);
        i += n - 1;
    }
    return out + QByteArray(bytes - out.size(), ' ');
}

QByteArray padded(const QString &text, int chars)
{
    return text.toUtf8() + QByteArray(qMax(0, chars - text.size()), ' ');
}

QByteArray int16(int value)
{
    QByteArray out(2, '\0');
    out[0] = char((value >> 8) & 0xFF);
    out[1] = char(value & 0xFF);
    return out;
}

QByteArray int32(qint64 value)
{
    QByteArray out(4, '\0');
    const quint32 v = quint32(value);
    for (int i = 0; i < 4; ++i)
        out[i] = char((v >> (24 - 8 * i)) & 0xFF);
    return out;
}

QByteArray amount4(double value)
{
    return int32(qRound64(value * 100));
}

QByteArray quantity4(double value)
{
    return int32(qRound64(value * 1000));
}

QByteArray amount5(double value)
{
    const qint32 v = qint32(qRound64(value * 100));
    // Example: -1.00 gives -100, sent as FF FF FF FF 9C.
    return QByteArray(1, v < 0 ? char(0xFF) : char(0x00)) + int32(v);
}

QByteArray bcd(const QDateTime &when, const QString &pattern)
{
    const QByteArray digits = when.toString(pattern).toLatin1();
    QByteArray out;
    // The pattern must yield digits only, in an even number: "ddMMyy" on 5 March 2024 gives 050324
    // and the bytes 05 03 24.
    for (int i = 0; i + 1 < digits.size(); i += 2)
        out.append(char(((digits.at(i) & 0x0F) << 4) | (digits.at(i + 1) & 0x0F)));
    return out;
}

int weekDay(const QDate &date)
{
    // Qt counts Monday as 1 and Sunday as 7.
    return date.dayOfWeek() % 7 + 1;
}

QString shortenedName(QString name)
{
    // Each pass merges the last two words, so the loop ends. "Ana Marija Petrovic Jovanovic"
    // becomes "Ana Marija P.Jovanovic" (22), "Ana M.P.Jovanovic" (17), then "A.M.P.Jovanovic"
    // (15).
    while (name.size() > 16) {
        QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() < 2)
            return name.left(16);
        const int last = words.size() - 1;
        words[last] = words.at(last - 1).left(1) + QLatin1Char('.') + words.at(last);
        words.removeAt(last - 1);
        name = words.join(QLatin1Char(' '));
    }
    return name;
}

QByteArray operatorRecord(int line, uint id, const QString &name)
{
    // The name is translated uncut, so that shortening sees all its words and the final spelling.
    return int16(line) + fitted(shortenedName(translate(name, -1)), 16) + int16(int(id & 0xFFFF));
}

} // namespace EpsonText
