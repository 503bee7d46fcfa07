#pragma once

#include <QAbstractItemModel>
#include <QVariant>

// The first row whose cell in `column` holds `value`, -1 when none does. A
// model that reads its rows in pages reads more as the search reaches the
// end of those read so far: the search costs the rows up to the one found,
// not the whole table.
inline int rowWithValue(QAbstractItemModel *model, int column, const QVariant &value, int role = Qt::EditRole)
{
    if (!model || column < 0)
        return -1;
    for (int row = 0;; ++row) {
        if (row >= model->rowCount()) {
            if (!model->canFetchMore(QModelIndex()))
                return -1;
            model->fetchMore(QModelIndex());
            if (row >= model->rowCount())
                return -1;
        }
        if (model->index(row, column).data(role) == value)
            return row;
    }
}
