#pragma once

#include <QString>

// Number and column forms shared by the receipt and report layouts.
namespace ReceiptLayout {

inline QString fixed(double value, int decimals = 2)
{
    return QString::number(value, 'f', decimals);
}

// Shortest general form with two significant digits (100 -> "1e+02").
inline QString general2(double value)
{
    return QString::number(value, 'g', 2);
}

inline QString right(const QString &text, int width)
{
    return text.rightJustified(width, QLatin1Char(' '));
}

inline QString left(const QString &text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '));
}

inline QString run(int count, QChar c)
{
    return count > 0 ? QString(count, c) : QString();
}

inline bool isZero(double value)
{
    return qAbs(value) <= 1e-12;
}

// A share in percent that stays printable when the whole is zero.
inline double percentOf(double part, double whole)
{
    return isZero(whole) ? 0.0 : part / whole * 100.0;
}

// Label padded (and cut) to width, then shortened at its end by the room
// the following text needs.
inline QString fitted(const QString &label, int width, int room)
{
    const QString cut = label.leftJustified(width, QLatin1Char(' '), true);
    return cut.left(qMax(0, cut.size() - room));
}

} // namespace ReceiptLayout
