/*
 * Computes a line's figures, its discounts and its quantity limits with decimal numbers.
 * Intermediate products stay unrounded and each result is rounded at its own step, so moving a
 * rounding changes the totals.
 */
#include "LineArithmetic.h"

#include <cmath>

namespace {

const Decimal &oneHundredth()
{
    static const Decimal value = Decimal::fromString(QStringLiteral("0.01"));
    return value;
}

} // namespace

Decimal LineArithmetic::hundred()
{
    return Decimal::fromInt(100);
}

Decimal LineArithmetic::percentOf(const Decimal &value, const Decimal &percent)
{
    // Multiplying by 0.01 needs no division, so the caller decides where to round.
    return value * percent * oneHundredth();
}

LineArithmetic::Figures LineArithmetic::figures(const Inputs &in)
{
    Figures f;
    f.exempt = in.exempt;
    const Decimal ratePlusHundred = in.rate + hundred();
    const Decimal gross = in.price * in.quantity;
    f.priceWithoutTax = (in.price * hundred()).dividedBy(ratePlusHundred, moneyDecimals);
    f.priceWithTax = in.price;
    f.amount = gross.rounded(moneyDecimals);
    // Starts from the unrounded product, not from f.amount. Price 10, quantity 3, discount 10 and
    // rate 25 give amount 30, gross 27, tax 5.4 and base 21.6.
    f.gross = percentOf(gross, hundred() - in.discountPercent).rounded(moneyDecimals);
    f.fullTax = (f.gross * in.rate).dividedBy(ratePlusHundred, moneyDecimals);
    f.taxBase = f.gross - f.fullTax;
    return f;
}

Decimal LineArithmetic::evaluateDiscounts(const Decimal &base, QVector<DiscountRow> &rows)
{
    Decimal remaining = base;
    Decimal sum;
    for (DiscountRow &row : rows) {
        // Two rows of 10 percent on 100 give 10 + 10 = 20, or 10 + 9 = 19 when the second has
        // apply 2.
        if (row.hasPercent)
            row.amount = percentOf(row.apply == 2 ? remaining : base, row.percent);
        sum += row.amount;
        remaining = base - sum;
    }
    return sum;
}

LineArithmetic::LineDiscount LineArithmetic::lineDiscount(const Decimal &sum, const Decimal &amount)
{
    LineDiscount d;
    if (amount.isZero())
        return d;
    d.percent = (sum * hundred()).dividedBy(amount, percentDecimals);
    // Reckoned back from the rounded percent: 10 off 30 becomes 33.33 percent and thus 9.999.
    d.amount = percentOf(amount, d.percent);
    return d;
}

bool LineArithmetic::quantityForTotal(const Decimal &wanted, const Decimal &total, const Decimal &quantity,
                                      Decimal *result)
{
    // Guards the division; *result is left untouched on false.
    if (total.isZero() || quantity.isZero())
        return false;
    *result = (wanted * quantity).dividedBy(total, quantityDecimals);
    return true;
}

double LineArithmetic::roundQuantity(double quantity)
{
    return Decimal::fromDouble(quantity).rounded(quantityDecimals).toDouble();
}

bool LineArithmetic::isLineQuantity(double quantity)
{
    // Far out of range is refused before the exact rounding sees it.
    if (!std::isfinite(quantity) || std::abs(quantity) > maxQuantity + 1)
        return false;
    // Judged as the line will hold it: rounded to three decimals.
    const double rounded = roundQuantity(quantity);
    // 0.0004 rounds to 0 and is refused, while 9999999.9994 passes because it rounds down to the
    // limit.
    return rounded != 0 && std::abs(rounded) <= maxQuantity;
}
