#pragma once

#include <QSqlDriver>
#include <QString>
#include <QStringList>

class QSqlRelationalTableModel;

// Schema look-ups and identifier quoting shared by the table administration
// screens: names reach SQL only after the schema knows them, quoted by the
// driver of the main thread's connection.
class AdminSql
{
public:
    // Plain tables (no views) of the calling thread's connection.
    static QStringList tables();
    static bool hasTable(const QString &table);
    // Whether the schema cache knows the column of the table.
    static bool hasColumn(const QString &table, const QString &column);
    // Position of a column of the table itself, -1 when it has none. A
    // relational model keeps the table's positions but names a relation
    // column after the related table's display field.
    static int columnIndex(const QString &table, const QString &column);
    static QString quoted(const QString &name, QSqlDriver::IdentifierType type);
    static QString table(const QString &name) { return quoted(name, QSqlDriver::TableName); }
    static QString field(const QString &name) { return quoted(name, QSqlDriver::FieldName); }
    // `table`.`field`, as a relational model's joins need it.
    static QString qualified(const QString &table, const QString &field);
    // The shared model of a table, its date-time columns shown and written
    // as StoredTime keeps them.
    static QSqlRelationalTableModel *tableModel(const QString &table);
    // The shared model for a window that shows it until it closes, and that
    // window's release: the model and its rows go with the last window.
    static QSqlRelationalTableModel *holdTableModel(const QString &table);
    static void releaseTableModel(const QString &table);
    // A model filter that holds for no row, for filters that cannot match.
    static QString noRows() { return QStringLiteral("0 = 1"); }
};
