#pragma once

#include "Record.h"

#include <QDate>
#include <QDebug>

// A discount rule (table "discount"): a named percent or amount the cashier
// may give, optionally bound to one item or one item group, valid between
// two dates. `apply` lives only in memory: 0 replaces a line's discounts, 1
// applies to the full amount, 2 to what earlier discounts left.
class Discount : public Record
{
public:
    Discount();

    QString reference() const;
    bool edit() const;
    double percent() const;
    double amount() const;
    int apply() const;
    int itemId() const;
    int collectionId() const;
    QDate validFrom() const;
    QDate validUntil() const;

    void setPercent(double percent);
    void setAmount(double amount);
    void setEdit(bool edit);
    void setApply(int apply);
    void setReference(const QString &reference);
    void setItemId(int id);
    void setCollectionId(int id);

    // Type "O" and today within the validity dates.
    bool isValid() const;
};

QDebug operator<<(QDebug debug, const Discount *discount);
