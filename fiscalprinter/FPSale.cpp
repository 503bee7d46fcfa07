#include "FPSale.h"

#include "Decimal.h"

namespace {

// Each figure as the short decimal it stands for; cents halves upwards.
Decimal exactDiscount(const FPSale &sale)
{
    const Decimal fixed = Decimal::fromDouble(sale.discountPrice);
    if (sale.discountPercent == 0.0)
        return fixed;
    const Decimal cents = (Decimal::fromDouble(sale.quantity) * Decimal::fromDouble(sale.price)
                           * Decimal::fromDouble(sale.discountPercent))
                              .roundedHalfUp(0);
    return fixed + cents * Decimal::fromString(QStringLiteral("0.01"));
}

} // namespace

double FPSale::gross() const
{
    return quantity * price;
}

double FPSale::discount() const
{
    return exactDiscount(*this).toDouble();
}

double FPSale::amount() const
{
    // Exact decimals rather than a rounded binary product: 1.005 is a half
    // cent, and a receipt of many millions does not overflow a whole
    // number of cents.
    const Decimal g = Decimal::fromDouble(quantity) * Decimal::fromDouble(price);
    return (g - exactDiscount(*this)).roundedHalfUp(2).toDouble();
}
