/*
 * Hands a picker's items to the base model as records, keeping the map's ascending key order.
 */
#include "PickerItemModel.h"

PickerItemModel::PickerItemModel(QObject *parent)
    : ItemModel(parent)
{
}

void PickerItemModel::showItems(const QMap<int, Item *> &items)
{
    QMap<int, Record *> index;
    for (auto it = items.constBegin(); it != items.constEnd(); ++it)
        index.insert(it.key(), it.value());
    resetToIndex(index);
}
