#pragma once

#include <QString>

class QAbstractItemModel;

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
};
