#pragma once

#include "Record.h"

#include <QDebug>

// One discount applied to a document line (table "document_item_discount"):
// a snapshot of the master discount taken when it was applied. A row with
// a percent is reckoned anew from the line's amount; a row without one
// carries a fixed amount for the whole line.
class DocumentItemDiscount : public Record
{
public:
    DocumentItemDiscount();
    ~DocumentItemDiscount() override;

    double percent() const;
    double amount() const;
    int apply() const;
    int discountId() const;

    void setPercent(double percent);
    void setAmount(double amount);
    void setApply(int apply);
    // 0 is stored as NULL.
    void setDiscountId(int id);

    // A percent row: the percent is not zero (beyond 1e-12).
    bool hasPercent() const;
    // Neither a percent nor an amount.
    bool isEmptyDiscount() const;
};

QDebug operator<<(QDebug debug, const DocumentItemDiscount *row);
