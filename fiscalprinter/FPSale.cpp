#include "FPSale.h"

#include <QtGlobal>

double FPSale::gross() const
{
    return quantity * price;
}

double FPSale::discount() const
{
    if (discountPercent == 0.0)
        return discountPrice;
    return discountPrice + qRound(quantity * price * discountPercent) / 100.0;
}

double FPSale::amount() const
{
    const double g = quantity * price;
    // The millionth lifts values such as 1.005, which a double holds a
    // little below the half cent, over it.
    const double cents = (g - discount() + 1e-6) * 100.0;
    return qRound(cents) / 100.0;
}
