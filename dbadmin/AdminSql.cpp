/*
 * Answers which tables and columns the schema has, quotes identifiers through the connection's
 * driver, and hands out the relational model shared for a table. A window that keeps such a model
 * open pairs holdTableModel with one releaseTableModel; a count per table, kept here, decides when
 * Baza is told to drop it.
 */
#include "AdminSql.h"

#include "Baza.h"
#include "Record.h"
#include "StoredTimeModel.h"
#include "PagedRelationalTableModel.h"

#include <QHash>

#include <QSqlDatabase>
#include <QSqlRelationalTableModel>

QStringList AdminSql::tables()
{
    return Baza::instance()->database().tables(QSql::Tables);
}

bool AdminSql::hasTable(const QString &table)
{
    return !table.isEmpty() && tables().contains(table, Qt::CaseSensitive);
}

bool AdminSql::hasColumn(const QString &table, const QString &column)
{
    return !table.isEmpty() && !column.isEmpty() && Record::hasColumn(table, column);
}

int AdminSql::columnIndex(const QString &table, const QString &column)
{
    if (table.isEmpty() || column.isEmpty())
        return -1;
    return Record::columns(table).indexOf(column);
}

QString AdminSql::quoted(const QString &name, QSqlDriver::IdentifierType type)
{
    const QSqlDatabase db = Baza::instance()->database();
    if (!db.driver())
        return name;
    return db.driver()->escapeIdentifier(name, type);
}

QString AdminSql::qualified(const QString &table, const QString &field)
{
    // The parameter hides the static table(), hence the class prefix. Each part is quoted alone,
    // so the dot stays a separator.
    return AdminSql::table(table) + QLatin1Char('.') + AdminSql::field(field);
}

QSqlRelationalTableModel *AdminSql::tableModel(const QString &table)
{
    return Baza::instance()->relationalTableModel(
        table, [](const QSqlDatabase &db) { return new StoredTimeModel<PagedRelationalTableModel>(nullptr, db); });
}

namespace {
// The administration windows showing each table's shared model.
QHash<QString, int> &holders()
{
    static QHash<QString, int> windows;
    return windows;
}
} // namespace

QSqlRelationalTableModel *AdminSql::holdTableModel(const QString &table)
{
    // A table not yet in the hash starts at 0, so its first holder makes 1.
    ++holders()[table];
    return tableModel(table);
}

void AdminSql::releaseTableModel(const QString &table)
{
    auto held = holders().find(table);
    if (held == holders().end())
        return;
    // With two windows the first release leaves 1 and keeps the model; the second reaches 0 and
    // drops it.
    if (--held.value() > 0)
        return;
    holders().erase(held);
    Baza::instance()->dropRelationalTableModel(table);
}
