#pragma once

#include <QDebug>
#include <QString>
#include <QtGlobal>

// An exact decimal number: a whole number of units of 10^-scale.
//
// Prices, quantities and percents reach the line arithmetic as doubles
// that stand for short decimals (9.99, 0.5, 21). The arithmetic takes each
// double as the shortest decimal that reads back as it, computes exactly,
// and rounds half away from zero: a half kilo at 10.0001 is 5.0001, where
// rounding the binary product (5.00004999…) would give 5.0000. Outside
// the roundings nothing is lost, so sums of many lines are exact and do
// not depend on the order in which lines are added or taken away.
class Decimal
{
public:
    Decimal() = default;

    static Decimal fromDouble(double value);
    static Decimal fromInt(qint64 value);
    // Plain decimal text ("-12.345", "7", ".5"); an empty or malformed text
    // gives 0 and *ok false.
    static Decimal fromString(const QString &text, bool *ok = nullptr);

    // The double nearest to the value.
    double toDouble() const;
    // The value without trailing zeros ("17.9821", "-0.5", "3").
    QString toString() const;
    // Fixed text with the given number of decimals, rounded half away from
    // zero ("9.9900").
    QString toFixed(int decimals) const;

    bool isZero() const { return m_units == 0; }
    int sign() const { return m_units > 0 ? 1 : (m_units < 0 ? -1 : 0); }
    int scale() const { return m_scale; }
    Decimal abs() const;

    Decimal operator-() const;
    Decimal operator+(const Decimal &other) const;
    Decimal operator-(const Decimal &other) const;
    Decimal operator*(const Decimal &other) const;
    Decimal &operator+=(const Decimal &other) { return *this = *this + other; }
    Decimal &operator-=(const Decimal &other) { return *this = *this - other; }

    // Rounded to the given number of decimals, halves away from zero.
    Decimal rounded(int decimals) const;
    // Rounded to the given number of decimals, halves upwards (2.5 → 3,
    // −2.5 → −2).
    Decimal roundedHalfUp(int decimals) const;
    // This divided by the divisor, rounded to the given number of decimals
    // (halves away from zero); 0 for a divisor of 0.
    Decimal dividedBy(const Decimal &divisor, int decimals) const;

    bool operator==(const Decimal &other) const { return compare(other) == 0; }
    bool operator!=(const Decimal &other) const { return compare(other) != 0; }
    bool operator<(const Decimal &other) const { return compare(other) < 0; }
    bool operator>(const Decimal &other) const { return compare(other) > 0; }
    bool operator<=(const Decimal &other) const { return compare(other) <= 0; }
    bool operator>=(const Decimal &other) const { return compare(other) >= 0; }
    int compare(const Decimal &other) const;

    // The most decimals a value keeps: results with more are rounded (only
    // long chains of discounts on what earlier ones left come near it).
    static constexpr int maxScale = 28;

private:
    using Units = __int128;

    Decimal(Units units, int scale);
    // Strips trailing zeros and keeps the scale within maxScale.
    static Decimal normalised(Units units, int scale);
    static Units roundUnits(Units units, int drop, bool halfUp);
    // Both values as units of the same scale; false when that overflows.
    static bool align(const Decimal &a, const Decimal &b, Units *ua, Units *ub, int *scale);
    static bool scaleUp(Units units, int digits, Units *result);

    Units m_units = 0;
    int m_scale = 0;
};

QDebug operator<<(QDebug debug, const Decimal &value);
