#pragma once

#include "SyncTableTemplate.h"

#include <limits>

// Removes the row at a position of a table model, stored or not, with the
// model's own row-removal path. A row that was never stored has no id to
// remove it by, so it is entered in the id index under a key no stored row
// uses for the length of the call. False when the position is outside.
template<typename T>
bool removeModelRow(SyncTableTemplate<T> *model, int row)
{
    if (!model || row < 0 || row >= model->rows.size()) {
        qDebug() << "invalid list index " << row;
        return false;
    }
    Record *record = model->rows.at(row);
    int key = record->id();
    if (key == 0 || model->rowsById.value(key) != record) {
        key = std::numeric_limits<int>::min();
        model->rowsById.insert(key, record);
    }
    model->removeRow(key);
    return true;
}
