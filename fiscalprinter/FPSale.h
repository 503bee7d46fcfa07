#pragma once

#include <QMetaType>
#include <QString>

// One line of a printable receipt. Discounts are reductions: a positive
// value lowers the amount. `item` 0 marks a line that carries only text.
struct FPSale
{
    int id = 0;
    int item = 0;
    int taxGroup = 0;
    double quantity = 0.0;
    double price = 0.0;
    double discountPrice = 0.0;
    double discountPercent = 0.0;
    QString name;

    double gross() const;
    // The fixed discount plus the percentage part rounded to cents.
    double discount() const;
    // The line's amount in whole cents.
    double amount() const;
};

Q_DECLARE_METATYPE(FPSale)
