#pragma once

#include <QAbstractItemModel>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStringList>

// The values of one column of a table model, in row order; null as "NULL".
inline QStringList columnValues(QSqlTableModel *model, const QString &field)
{
    while (model->canFetchMore())
        model->fetchMore();
    QStringList values;
    const int column = model->fieldIndex(field);
    for (int row = 0; row < model->rowCount(); ++row) {
        const QVariant value = model->index(row, column).data();
        values << (value.isNull() ? QStringLiteral("NULL") : value.toString());
    }
    return values;
}

inline QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}
