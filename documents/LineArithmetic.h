#pragma once

#include "Decimal.h"

#include <QVector>

// The arithmetic of a document line, computed exactly: price without tax,
// price with tax, amount, tax base, tax and total from the price with tax,
// the quantity, the discount percent, the tax rate and the exemption, with
// the roundings fixed by the rules (money 4 decimals, quantities 3,
// discount percents 2, halves away from zero).
//
// The customer pays the price with tax times the quantity, less the
// discount, rounded once: that is what a fiscal device computes from the
// same price and quantity. The tax is taken out of that total and the tax
// base is what is left, so base and tax always add up to the total. The
// price without tax is only shown and sent; nothing is computed from it,
// since its rounding would be multiplied by the quantity.
class LineArithmetic
{
public:
    static constexpr int moneyDecimals = 4;
    static constexpr int quantityDecimals = 3;
    static constexpr int percentDecimals = 2;
    // A value within this of 0 counts as 0 (percents, prices, amounts).
    static constexpr double zeroTolerance = 1e-12;

    struct Inputs
    {
        Decimal price;           // P: unit price including tax
        Decimal quantity;        // Q
        Decimal discountPercent; // D
        Decimal rate;            // R: tax percent of the line's item
        bool exempt = false;     // a tax exemption is set
    };

    struct Figures
    {
        Decimal priceWithoutTax; // B = rnd4(P × 100 / (R + 100)), shown only
        Decimal priceWithTax;    // G = P
        Decimal amount;          // A = rnd4(P × Q)
        Decimal gross;           // S = rnd4(P × Q × (100 − D) / 100)
        Decimal fullTax;         // X = rnd4(S × R / (100 + R)), also when exempt
        Decimal taxBase;         // T = S − X
        bool exempt = false;

        Decimal unitPrice() const { return exempt ? priceWithoutTax : priceWithTax; }
        Decimal taxAmount() const { return exempt ? Decimal() : fullTax; }
        Decimal total() const { return exempt ? taxBase : gross; }
    };

    static Figures figures(const Inputs &in);

    // One discount row as the evaluation sees it.
    struct DiscountRow
    {
        Decimal percent;
        Decimal amount; // fixed amount when the row has no percent
        int apply = 1;  // 2: on what the rows before it left
        bool hasPercent = false;
    };
    // Fills each row's amount from the base (|A|): percent rows reckoned
    // on the base, or for mode 2 on what the rows before left; fixed rows
    // keep theirs. Returns the sum of the amounts.
    static Decimal evaluateDiscounts(const Decimal &base, QVector<DiscountRow> &rows);

    // The line's discount from a discount sum x and the amount A: the
    // percent D = rnd2(x / A × 100) and the amount A × D / 100 (the rounded
    // percent wins); both 0 when A is 0.
    struct LineDiscount
    {
        Decimal percent;
        Decimal amount;
    };
    static LineDiscount lineDiscount(const Decimal &sum, const Decimal &amount);

    // The quantity that gives the wanted total at the line's price:
    // rnd3(wanted / (total / Q)); false when the total or Q is 0.
    static bool quantityForTotal(const Decimal &wanted, const Decimal &total, const Decimal &quantity,
                                 Decimal *result);

    // Rounding of an entered quantity or delivered quantity.
    static double roundQuantity(double quantity);
    // The largest quantity a line holds: its column keeps ten digits,
    // three of them decimals.
    static constexpr double maxQuantity = 9999999.999;
    // A quantity a line can hold: a finite number within the line's range
    // that does not round to nothing at three decimals (signs are left to
    // the caller). Typed, scanned and received quantities are judged alike.
    static bool isLineQuantity(double quantity);
    static Decimal percentOf(const Decimal &value, const Decimal &percent);
    static Decimal hundred();
};
