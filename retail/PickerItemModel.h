#pragma once

#include "ItemModel.h"

// The items one picker shows: shared rows of the item model, held here as
// one more holder and let go when the picker shows other ones.
class PickerItemModel : public ItemModel
{
    Q_OBJECT

public:
    explicit PickerItemModel(QObject *parent = nullptr);

    // Rows in ascending id order, inside one model reset.
    void showItems(const QMap<int, Item *> &items);
};
