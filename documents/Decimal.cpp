/*
 * Exact decimal arithmetic on a 128-bit integer m_units with m_scale decimals, so 12.5 is 125 with
 * scale 1. Parsers and operators work on raw units and pass the result through normalised, which
 * limits the scale and strips trailing zeros, so that equal values share one form. Sums and
 * comparisons first bring both operands to a common scale with align, which reports overflow. A
 * sum or product that does not fit gives up decimals and, when none are left, goes through double.
 */
#include "Decimal.h"

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

using Units = __int128;

constexpr int maxDigits = 38; // 10^38 still fits the 128-bit units

// n must lie within 0 to 38; scaleUp and roundUnits test their argument first. The table is filled
// once, at the first call.
Units power10(int n)
{
    static const auto table = [] {
        struct Table
        {
            Units value[maxDigits + 1];
        } t{};
        t.value[0] = 1;
        for (int i = 1; i <= maxDigits; ++i)
            t.value[i] = t.value[i - 1] * 10;
        return t;
    }();
    return table.value[n];
}

Units absUnits(Units u)
{
    return u < 0 ? -u : u;
}

// Values far beyond any price or quantity lose digits instead of wrapping
// around; say so once, as a result is then no longer exact.
void warnPrecision()
{
    static bool warned = false;
    if (!warned) {
        warned = true;
        qWarning() << "Decimal: vrijednost prevelika za tacan racun, zaokruzujem";
    }
}

QByteArray unitsText(Units units)
{
    if (units == 0)
        return QByteArrayLiteral("0");
    const bool negative = units < 0;
    // The most negative value cannot be negated; it never comes out of the
    // arithmetic, which keeps within ±10^38.
    Units rest = absUnits(units);
    // The digits come out lowest first, so the buffer is filled from its end.
    char buffer[48];
    int pos = sizeof(buffer);
    while (rest > 0) {
        buffer[--pos] = char('0' + int(rest % 10));
        rest /= 10;
    }
    if (negative)
        buffer[--pos] = '-';
    return QByteArray(buffer + pos, int(sizeof(buffer)) - pos);
}

} // namespace

Decimal::Decimal(Units units, int scale)
    : m_units(units)
    , m_scale(scale)
{
}

// With digits of 0 or less the units stay as they are. On false the result must not be used, as it
// may hold the wrapped product.
bool Decimal::scaleUp(Units units, int digits, Units *result)
{
    if (digits <= 0) {
        *result = units;
        return true;
    }
    if (digits > maxDigits)
        return units == 0 ? (*result = 0, true) : false;
    return !__builtin_mul_overflow(units, power10(digits), result);
}

// Drops the last digits and rounds to nearest. Ties go away from zero, or upwards with halfUp: 125
// with one digit dropped gives 13 either way, -125 gives -13, or -12 with halfUp.
Decimal::Units Decimal::roundUnits(Units units, int drop, bool halfUp)
{
    if (drop <= 0)
        return units;
    // A 128-bit value stays below 1.8 · 10^38, less than half of 10^39, so dropping 39 or more
    // digits rounds it to 0.
    if (drop > maxDigits)
        return 0;
    const Units divisor = power10(drop);
    Units quotient = units / divisor;
    const Units rest = absUnits(units % divisor);
    // Comparing the rest with its complement avoids doubling it, which could overflow for a
    // divisor of 10^38.
    const Units other = divisor - rest;
    if (units >= 0) {
        if (rest >= other)
            ++quotient;
    } else if (halfUp ? rest > other : rest >= other) {
        --quotient;
    }
    return quotient;
}

// Gives each value a single form: 1250 with scale 2 becomes 125 with scale 1. A negative scale, as
// from 1.5e+20 (15 with scale -19), is multiplied out, and what does not fit is clamped to ±10^38.
Decimal Decimal::normalised(Units units, int scale)
{
    if (scale > maxScale) {
        units = roundUnits(units, scale - maxScale, false);
        scale = maxScale;
    }
    if (scale < 0) {
        Units up = 0;
        if (!scaleUp(units, -scale, &up)) {
            warnPrecision();
            up = units < 0 ? -power10(maxDigits) : power10(maxDigits);
        }
        units = up;
        scale = 0;
    }
    if (units == 0)
        return Decimal();
    while (scale > 0 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    return Decimal(units, scale);
}

Decimal Decimal::fromInt(qint64 value)
{
    return Decimal(Units(value), 0);
}

Decimal Decimal::fromDouble(double value)
{
    // NaN and the infinities become zero.
    if (!std::isfinite(value) || value == 0.0)
        return Decimal();
    // The shortest text that reads back as the same double: the decimal the
    // value was written as.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof(text), value);
    if (written.ec != std::errc())
        return Decimal();
    *written.ptr = '\0';

    const char *p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    Units units = 0;
    int scale = 0;
    bool fraction = false;
    for (; *p && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            fraction = true;
            continue;
        }
        units = units * 10 + (*p - '0');
        if (fraction)
            ++scale;
    }
    // The exponent moves the point: 1e-07 has no fraction digits, so its scale is 0 - (-7) = 7.
    if (*p == 'e' || *p == 'E')
        scale -= std::atoi(p + 1);
    if (scale > maxDigits) {
        // Far below a ten-thousandth of anything the arithmetic rounds to.
        units = roundUnits(units, scale - maxDigits, false);
        scale = maxDigits;
    }
    return normalised(negative ? -units : units, scale);
}

// Accepts an optional sign, ASCII digits and one point: "5." and ".5" pass, "1e3", "1,5" and "-"
// do not. More than 38 digits, leading zeros included, are refused, which keeps units below 10^38.
// Invalid text gives zero, so only ok tells it from a real 0.
Decimal Decimal::fromString(const QString &text, bool *ok)
{
    const QString trimmed = text.trimmed();
    Units units = 0;
    int scale = 0;
    int digits = 0;
    bool fraction = false;
    bool valid = !trimmed.isEmpty();
    int i = 0;
    bool negative = false;
    if (valid && (trimmed.at(0) == QLatin1Char('-') || trimmed.at(0) == QLatin1Char('+'))) {
        negative = trimmed.at(0) == QLatin1Char('-');
        i = 1;
    }
    for (; valid && i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (c == QLatin1Char('.') && !fraction) {
            fraction = true;
        } else if (c.isDigit() && c.unicode() < 128 && digits < maxDigits) {
            units = units * 10 + (c.unicode() - '0');
            ++digits;
            if (fraction)
                ++scale;
        } else {
            valid = false;
        }
    }
    valid = valid && digits > 0;
    if (ok)
        *ok = valid;
    if (!valid)
        return Decimal();
    return normalised(negative ? -units : units, scale);
}

double Decimal::toDouble() const
{
    if (m_scale == 0)
        return double(m_units);
    // Both operands exact doubles: the quotient is the nearest double.
    constexpr Units exactLimit = Units(1) << 53;
    // 10^22 is the largest power of ten a double holds exactly.
    if (m_scale <= 22 && absUnits(m_units) < exactLimit) {
        static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        return double(m_units) / powers[m_scale];
    }
    const QByteArray text = toString().toLatin1();
    return std::strtod(text.constData(), nullptr);
}

QString Decimal::toString() const
{
    QByteArray digits = unitsText(absUnits(m_units));
    if (m_scale > 0) {
        // Zeros in front make room for the point: 5 with scale 3 is padded to 0005 and becomes
        // 0.005.
        if (digits.size() <= m_scale)
            digits.prepend(QByteArray(m_scale - digits.size() + 1, '0'));
        digits.insert(digits.size() - m_scale, '.');
    }
    if (m_units < 0)
        digits.prepend('-');
    return QString::fromLatin1(digits);
}

QString Decimal::toFixed(int decimals) const
{
    const Decimal r = rounded(decimals);
    Units units = r.m_units;
    // Rounding strips trailing zeros and scaleUp puts them back: 12.5 with 2 decimals goes from
    // 125 to 1250 and prints as 12.50.
    if (!scaleUp(units, decimals - r.m_scale, &units))
        return QString::number(toDouble(), 'f', decimals);
    QByteArray digits = unitsText(absUnits(units));
    if (decimals > 0) {
        if (digits.size() <= decimals)
            digits.prepend(QByteArray(decimals - digits.size() + 1, '0'));
        digits.insert(digits.size() - decimals, '.');
    }
    // The sign comes from the rounded units, so -0.001 with 2 decimals prints as 0.00.
    if (units < 0)
        digits.prepend('-');
    return QString::fromLatin1(digits);
}

Decimal Decimal::abs() const
{
    return Decimal(absUnits(m_units), m_scale);
}

Decimal Decimal::operator-() const
{
    return Decimal(-m_units, m_scale);
}

// 1.5 and 0.25 become 150 and 25 with scale 2. On false neither output may be used.
bool Decimal::align(const Decimal &a, const Decimal &b, Units *ua, Units *ub, int *scale)
{
    *scale = qMax(a.m_scale, b.m_scale);
    return scaleUp(a.m_units, *scale - a.m_scale, ua) && scaleUp(b.m_units, *scale - b.m_scale, ub);
}

Decimal Decimal::operator+(const Decimal &other) const
{
    Units a = 0;
    Units b = 0;
    int scale = 0;
    Units sum = 0;
    if (align(*this, other, &a, &b, &scale) && !__builtin_add_overflow(a, b, &sum)
        && absUnits(sum) <= power10(maxDigits))
        return normalised(sum, scale);
    // Give up the finest digits until the sum fits.
    warnPrecision();
    // At least one scale shrinks with each call, so the recursion ends; when both are 0 already,
    // rounding changes nothing and the sum goes through double.
    const int coarse = qMin(m_scale, other.m_scale);
    Decimal x = rounded(qMax(0, coarse - 1));
    Decimal y = other.rounded(qMax(0, coarse - 1));
    if (x.m_scale == m_scale && y.m_scale == other.m_scale)
        return Decimal::fromDouble(toDouble() + other.toDouble());
    return x + y;
}

Decimal Decimal::operator-(const Decimal &other) const
{
    return *this + (-other);
}

// The scales add up: 1.5 · 0.25 is 15 · 25 = 375 with scale 3, so 0.375. On overflow each further
// call has one decimal less to carry, so the recursion ends.
Decimal Decimal::operator*(const Decimal &other) const
{
    Units product = 0;
    if (!__builtin_mul_overflow(m_units, other.m_units, &product) && absUnits(product) <= power10(maxDigits))
        return normalised(product, m_scale + other.m_scale);
    warnPrecision();
    // Drop a digit of the finer operand and try again.
    if (m_scale == 0 && other.m_scale == 0)
        return Decimal::fromDouble(toDouble() * other.toDouble());
    if (m_scale >= other.m_scale)
        return rounded(m_scale - 1) * other;
    return *this * other.rounded(other.m_scale - 1);
}

// Ties go away from zero: -2.345 with 2 decimals gives -2.35. Negative decimals round whole
// places: 125 with -1 gives 13 with scale -1, which normalised turns into 130.
Decimal Decimal::rounded(int decimals) const
{
    if (m_scale <= decimals)
        return *this;
    return normalised(roundUnits(m_units, m_scale - decimals, false), decimals);
}

// Differs from rounded only at negative ties: -2.345 with 2 decimals gives -2.34.
Decimal Decimal::roundedHalfUp(int decimals) const
{
    if (m_scale <= decimals)
        return *this;
    return normalised(roundUnits(m_units, m_scale - decimals, true), decimals);
}

// A zero divisor gives zero, not an error. Otherwise 2 / 3 with 2 decimals is 200 / 3 = 66, rest
// 2; the rest exceeds its complement 1, so the result is 0.67.
Decimal Decimal::dividedBy(const Decimal &divisor, int decimals) const
{
    if (divisor.m_units == 0 || m_units == 0)
        return Decimal();
    // this / divisor · 10^decimals = units · 10^shift / divisor units
    const int shift = divisor.m_scale + decimals - m_scale;
    Units numerator = m_units;
    Units denominator = divisor.m_units;
    if (shift >= 0) {
        if (!scaleUp(numerator, shift, &numerator)) {
            warnPrecision();
            return Decimal::fromDouble(toDouble() / divisor.toDouble()).rounded(decimals);
        }
    } else if (!scaleUp(denominator, -shift, &denominator)) {
        // The quotient is far below the last decimal kept.
        return Decimal();
    }
    Units quotient = numerator / denominator;
    const Units rest = absUnits(numerator % denominator);
    const Units other = absUnits(denominator) - rest;
    // The sign comes from the operands, since the quotient can be 0: -2 / 3 with 0 decimals is 0,
    // rest 2, and becomes -1.
    if (rest >= other)
        quotient += ((numerator < 0) == (denominator < 0)) ? 1 : -1;
    return normalised(quotient, decimals);
}

// Exact while both fit a common scale, 1.5 against 1.45 as 150 against 145; otherwise the values
// are compared as doubles.
int Decimal::compare(const Decimal &other) const
{
    Units a = 0;
    Units b = 0;
    int scale = 0;
    if (!align(*this, other, &a, &b, &scale)) {
        const double x = toDouble();
        const double y = other.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a < b ? -1 : (a > b ? 1 : 0);
}

QDebug operator<<(QDebug debug, const Decimal &value)
{
    // Restores the caller's spacing and quoting settings on return.
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << value.toString();
    return debug;
}
