// The process-wide cache of table columns and column types, shared by all
// threads behind one read-write lock.
#include "Record.h"

#include "Baza.h"
#include "ColumnKinds.h"

#include <QDebug>
#include <QHash>
#include <QMetaType>
#include <QReadWriteLock>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QVector>

#include <algorithm>

namespace {

// Each map is keyed by table name. A table can have types without a column list, because types can
// also be registered by hand, so the two are asked for separately.
struct SchemaCache
{
    QReadWriteLock lock;
    QHash<QString, QStringList> columns;
    QHash<QString, QSet<QString>> columnSets;
    QHash<QString, QHash<QString, int>> types;
    QHash<QString, QVector<Record::LatinColumn>> latinColumns;
    // Columns that hold date-times, by their declared type: SQLite reports
    // them as text, so the type map alone does not know them.
    QHash<QString, QSet<QString>> dateTimes;
};

SchemaCache &cache()
{
    // Built on the first call, which the language makes thread-safe, so types can be registered
    // before main as well.
    static SchemaCache instance;
    return instance;
}

bool hasColumnList(const QString &table)
{
    // The lock is released on return, so two threads may both find a table missing and load it;
    // the second load replaces the first one's lists.
    SchemaCache &c = cache();
    QReadLocker locker(&c.lock);
    return c.columns.contains(table);
}

bool hasTypeMap(const QString &table)
{
    SchemaCache &c = cache();
    QReadLocker locker(&c.lock);
    return c.types.contains(table);
}

// The columns SQLite declares as DATETIME or TIMESTAMP; its driver reports
// every one of them as text.
QSet<QString> declaredDateTimes(const QSqlDatabase &db, const QString &table)
{
    QSet<QString> names;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(db.driver()->escapeIdentifier(table, QSqlDriver::TableName))))
        return names;
    while (query.next()) {
        // In a row of table_info, field 1 is the column name and field 2 the declared type.
        if (ColumnKinds::kindOf(query.value(2).toString()) == ColumnKinds::DateTime)
            names.insert(query.value(1).toString());
    }
    return names;
}

} // namespace

// The first registration of a column wins: a type set by hand before the schema is read outlives
// what the driver reports later.
void Record::registerColumnType(const QString &table, const QString &column, int type)
{
    SchemaCache &c = cache();
    QWriteLocker locker(&c.lock);
    QHash<QString, int> &types = c.types[table];
    if (types.contains(column))
        return;
    types.insert(column, type);
    if (type == QMetaType::QDateTime)
        c.dateTimes[table].insert(column);
    QVector<Record::LatinColumn> &latin = c.latinColumns[table];
    if (!isLatin1(column))
        return;
    // Inserting at the lower bound keeps the list in name order: with code and name present, id
    // goes to position 1.
    auto position = std::lower_bound(latin.begin(), latin.end(), column,
                                     [](const Record::LatinColumn &entry, const QString &name) { return entry.name < name; });
    latin.insert(position, Record::LatinColumn{column, column.toLatin1(), type});
}

void Record::loadTableSchema(const QString &table)
{
    QSqlDatabase db = Baza::instance()->database();
    // The MySQL driver reads a closed connection's freed handle: a table
    // that cannot be described now stays unknown.
    if (!db.isOpen())
        return;
    const QSqlRecord description = db.driver() ? db.driver()->record(table) : QSqlRecord();
    QStringList names;
    names.reserve(description.count());
    QSet<QString> dateTimes;
    for (int i = 0; i < description.count(); ++i) {
        const QSqlField field = description.field(i);
        names.append(field.name());
        // This takes the write lock itself, so the loop has to finish before the lock below is
        // taken; the lock is not recursive and would block its own thread.
        registerColumnType(table, field.name(), int(field.type()));
        if (field.type() == QVariant::DateTime)
            dateTimes.insert(field.name());
    }
    if (!names.isEmpty() && db.driverName() == QLatin1String("QSQLITE"))
        dateTimes.unite(declaredDateTimes(db, table));
    SchemaCache &c = cache();
    QWriteLocker locker(&c.lock);
    // A column registered as a date-time is one whatever its declaration.
    const QHash<QString, int> types = c.types.value(table);
    // The insert below replaces the set that registration filled, so registered date-times are
    // added here first; a column declared as text but registered as QDateTime would otherwise drop
    // out.
    for (const QString &name : qAsConst(names)) {
        if (types.value(name) == QMetaType::QDateTime)
            dateTimes.insert(name);
    }
    // An open connection that describes no columns still stores an empty list, so columns() and
    // hasColumn() do not read the table again until the column cache is cleared.
    c.columnSets.insert(table, QSet<QString>(names.cbegin(), names.cend()));
    c.columns.insert(table, names);
    c.dateTimes.insert(table, dateTimes);
}

void Record::loadSchema()
{
    QSqlDatabase db = Baza::instance()->database();
    // The MySQL driver's table list reads a closed connection's freed
    // handle and crashes: a connection that is gone leaves the cache as
    // it is.
    if (!db.isOpen()) {
        qCritical() << "Sema tabela nije ucitana, veza sa bazom nije otvorena" << db.lastError().text();
        return;
    }
    QStringList tables = db.driver() ? db.driver()->tables(QSql::Tables) : QStringList();
    for (const QString &table : qAsConst(tables))
        loadTableSchema(table);
    QStringList sorted = tables;
    sorted.sort(Qt::CaseSensitive);
    qDebug() << "Known tables " << sorted;

    QSet<QString> names;
    {
        // The lock covers only the gathering of type names; sorting and logging run without it.
        SchemaCache &c = cache();
        QReadLocker locker(&c.lock);
        for (const QString &table : qAsConst(tables)) {
            const QHash<QString, int> types = c.types.value(table);
            for (int type : types)
                names.insert(QString::fromLatin1(QMetaType::typeName(type)));
        }
    }
    QStringList typeNames(names.cbegin(), names.cend());
    typeNames.sort(Qt::CaseSensitive);
    qDebug() << "Known types " << typeNames;
}

QStringList Record::columns(const QString &table)
{
    if (!hasColumnList(table))
        loadTableSchema(table);
    SchemaCache &c = cache();
    QReadLocker locker(&c.lock);
    return c.columns.value(table);
}

bool Record::hasColumn(const QString &table, const QString &column)
{
    if (!hasColumnList(table))
        loadTableSchema(table);
    SchemaCache &c = cache();
    QReadLocker locker(&c.lock);
    // A table that could not be loaded has no entry here and gets the same answer as a missing
    // column.
    auto found = c.columnSets.constFind(table);
    return found != c.columnSets.constEnd() && found->contains(column);
}

int Record::columnType(const QString &table, const QString &column)
{
    // Types registered by hand are enough here, so such a table is not read; 0 stands for a column
    // without a known type.
    if (!hasTypeMap(table))
        loadTableSchema(table);
    SchemaCache &c = cache();
    QReadLocker locker(&c.lock);
    auto found = c.types.constFind(table);
    if (found == c.types.constEnd())
        return 0;
    return found->value(column, 0);
}

Record::TableSchema Record::tableSchema(const QString &table, bool needColumns)
{
    // With needColumns false a type map is enough, and the column list may then come back empty.
    if (needColumns ? !hasColumnList(table) : !hasTypeMap(table))
        loadTableSchema(table);
    SchemaCache &c = cache();
    QReadLocker locker(&c.lock);
    // Qt containers share their data, so these copies are cheap, and they stay as they are when
    // another thread changes the cache after the lock is gone.
    return TableSchema{c.columns.value(table), c.columnSets.value(table), c.types.value(table),
                       c.latinColumns.value(table), c.dateTimes.value(table)};
}

QSet<QString> Record::dateTimeColumns(const QString &table)
{
    // As for the types: a table known by its registered types is not read.
    if (!hasColumnList(table) && !hasTypeMap(table))
        loadTableSchema(table);
    SchemaCache &c = cache();
    QReadLocker locker(&c.lock);
    return c.dateTimes.value(table);
}

void Record::clearColumnCache()
{
    SchemaCache &c = cache();
    QWriteLocker locker(&c.lock);
    // Types, Latin-1 columns and date-times stay. The next request for columns reads the table
    // again, while a type already known keeps its first value.
    c.columns.clear();
    c.columnSets.clear();
}

bool Record::isLatin1(const QString &text)
{
    // Code units up to 0xff fit one Latin-1 byte: é (0xe9) passes, š (0x161) does not. Empty text
    // passes.
    for (const QChar c : text) {
        if (c.unicode() > 0xff)
            return false;
    }
    return true;
}
