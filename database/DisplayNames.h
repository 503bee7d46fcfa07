#pragma once

#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QSqlRecord;

// Readable names of tables, fields and a few stored values, translated in
// the context "Baza" by whatever catalogue the application installed.
// Stateless, so any thread may ask.
class DisplayNames
{
public:
    static QString tableName(const QString &table);
    static QString fieldName(const QString &table, const QString &field);
    static QString fieldValue(const QString &table, const QString &field, const QString &value);
    // Relabels a model's horizontal headers with the field names of a table.
    static void translateColumns(QAbstractItemModel *model, const QString &table);
    // Labels a model's columns, which show `columns` of `table` in that
    // order: for a model whose headers do not say its table's own column
    // names (one not yet selected, or a relational one, whose relation
    // columns are named after the related table's display field).
    static void labelColumns(QAbstractItemModel *model, const QString &table, const QStringList &columns);
    static void labelColumns(QAbstractItemModel *model, const QString &table, const QSqlRecord &columns);
};
