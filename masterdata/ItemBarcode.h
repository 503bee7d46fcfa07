#pragma once

#include "Record.h"

#include <QDebug>

// An extra barcode of an item (table "item_barcode"); one scan of it stands
// for `quantity` units of the item.
class ItemBarcode : public Record
{
public:
    ItemBarcode();
    ~ItemBarcode() override;

    // The barcode text when the row has one, not trimmed.
    QString name() const override;

    static bool differs(const ItemBarcode *a, const ItemBarcode *b);
};

QDebug operator<<(QDebug debug, const ItemBarcode *barcode);
