#pragma once

#include <QDebug>
#include <QMetaType>
#include <QString>

// An item as a fiscal device holds it in its item table.
struct FPItem
{
    int id = 0;
    // Non-zero only in what a device reports; counts as a sign that the
    // device holds the item.
    double extra = 0.0;
    double price = 0.0;
    int taxGroup = 0;
    QString name;

    // Devices keep one name and tax group per item number; the price is
    // compared apart, where the device does not take it from the sale.
    // Logs the first difference found.
    bool operator==(const FPItem &other) const;
    bool operator!=(const FPItem &other) const { return !(*this == other); }

    // The device's copy holds something: an empty slot reads as all zeros.
    bool isPresent() const;

    // "A" for group 0; above 47 the group is the label's character code.
    static QString groupLetter(int group);
};

QDebug operator<<(QDebug debug, const FPItem &item);

Q_DECLARE_METATYPE(FPItem)
