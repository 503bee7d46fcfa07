/*
 * Turns numbers and texts into command text in two steps. Numbers first get fixed notation without
 * a negative zero, then either a reworked decimal point or one key code per character.
 */
#include "QuorionText.h"

#include "FieldText.h"

namespace QuorionText {

namespace {

// With pointIsKey, "1.5" gives ";49;29;53"; without it the point keeps its own code, 46.
QString codes(const QString &text, bool pointIsKey)
{
    QString out;
    for (const QChar c : text) {
        const int code = pointIsKey && c == QLatin1Char('.') ? 29 : (c.unicode() < 256 ? c.unicode() : 0);
        out += QLatin1Char(';') + QString::number(code);
    }
    return out;
}

// Fixed notation without a negative zero.
QString fixed(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // With two decimals -0.001 prints as "-0.00": three zeros among five characters, so the sign
    // goes.
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - 2)
        text.remove(0, 1);
    return text;
}

} // namespace

QString keyPress(int number)
{
    return codes(QString::number(number), false);
}

QString keyPress(double number, int round)
{
    QString text = fixed(number, round);
    // Without a point the zeros belong to the number: 100 must not shrink to 1.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return codes(text, true);
}

QString keyPress(const QString &number)
{
    return codes(number, false);
}

QString amount(double value)
{
    return fixed(value, 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString percent(double value)
{
    return fixed(value, 2).remove(QLatin1Char('.'));
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + FieldText::safe(text) + QLatin1Char('"');
}

} // namespace QuorionText
