/*
 * Works out from a database's own schema listing which columns an insert has to supply, for SQLite
 * and MySQL. The entry point picks a reader by driver name; the reader lists the table's columns,
 * drops those that may be NULL or that the database fills, and returns the remaining names in
 * table order. Nothing is cached, so a changed schema shows at the next call.
 */
#include "RequiredColumns.h"

#include "SqlQuery.h"

#include <QDebug>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

QStringList sqliteRequired(const QString &table, const QSqlDatabase &db)
{
    QStringList required;
    // The name goes into the statement's text only once the connection
    // knows the table.
    if (!db.tables(QSql::Tables).contains(table))
        return required;
    QSqlQuery query = sqlQuery(db);
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)")
                        .arg(db.driver()->escapeIdentifier(table, QSqlDriver::TableName)))) {
        qWarning().noquote() << "Obavezne kolone nisu procitane:" << table << query.lastError().text();
        return required;
    }
    struct Column
    {
        QString name;
        QString type;
        bool notNull;
        bool hasDefault;
        int key;
    };
    // Gathered in full first: whether a key column is the row id depends on how many key columns
    // the whole table has.
    QList<Column> columns;
    int keyColumns = 0;
    while (query.next()) {
        // Fields 1 to 5 are name, type, not-null flag, default and place in the key. A NULL
        // default means none was declared; place 0 means outside the key.
        const Column column{query.value(1).toString(), query.value(2).toString(), query.value(3).toInt() != 0,
                            !query.value(4).isNull(), query.value(5).toInt()};
        if (column.key > 0)
            ++keyColumns;
        columns.append(column);
    }
    // With a single key "id INTEGER NOT NULL" and "name TEXT NOT NULL", only name is listed. With
    // a key over two INTEGER NOT NULL columns, keyColumns is 2 and both are listed.
    for (const Column &column : qAsConst(columns)) {
        // The one INTEGER key is the row id: SQLite numbers it when left out.
        const bool rowId = column.key > 0 && keyColumns == 1
            && column.type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        if (column.notNull && !column.hasDefault && !rowId)
            required.append(column.name);
    }
    return required;
}

QStringList mysqlRequired(const QString &table, const QSqlDatabase &db)
{
    QStringList required;
    QSqlQuery query = sqlQuery(db);
    // Here the table name is compared as a value, so it can be bound instead of quoted into the
    // text.
    query.prepare(QStringLiteral("SELECT COLUMN_NAME, IS_NULLABLE, COLUMN_DEFAULT IS NULL, EXTRA"
                                 " FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()"
                                 " AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"));
    query.addBindValue(table);
    if (!execQuery(query)) {
        qWarning().noquote() << "Obavezne kolone nisu procitane:" << table << query.lastError().text();
        return required;
    }
    while (query.next()) {
        const QString extra = query.value(3).toString();
        // Numbered or computed by the server: never the inserter's to give.
        const bool filled = extra.contains(QLatin1String("auto_increment"), Qt::CaseInsensitive)
            || extra.contains(QLatin1String("GENERATED"), Qt::CaseInsensitive);
        if (query.value(1).toString() == QLatin1String("NO") && query.value(2).toInt() != 0 && !filled)
            required.append(query.value(0).toString());
    }
    return required;
}

} // namespace

QStringList RequiredColumns::of(const QString &table, const QSqlDatabase &db)
{
    if (table.isEmpty() || !db.isOpen() || !db.driver())
        return {};
    if (db.driverName() == QLatin1String("QSQLITE"))
        return sqliteRequired(table, db);
    if (db.driverName() == QLatin1String("QMYSQL"))
        return mysqlRequired(table, db);
    return {};
}
