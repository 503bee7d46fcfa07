// The process-wide cache of table columns and column types, shared by all
// threads behind one read-write lock.
#include "Record.h"

#include "Baza.h"

#include <QDebug>
#include <QHash>
#include <QMetaType>
#include <QReadWriteLock>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QVector>

#include <algorithm>

namespace {

struct SchemaCache
{
    QReadWriteLock lock;
    QHash<QString, QStringList> columns;
    QHash<QString, QSet<QString>> columnSets;
    QHash<QString, QHash<QString, int>> types;
    QHash<QString, QVector<Record::LatinColumn>> latinColumns;
};

SchemaCache &cache()
{
    static SchemaCache instance;
    return instance;
}

bool hasColumnList(const QString &table)
{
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

} // namespace

void Record::registerColumnType(const QString &table, const QString &column, int type)
{
    SchemaCache &c = cache();
    QWriteLocker locker(&c.lock);
    QHash<QString, int> &types = c.types[table];
    if (types.contains(column))
        return;
    types.insert(column, type);
    QVector<Record::LatinColumn> &latin = c.latinColumns[table];
    if (!isLatin1(column))
        return;
    auto position = std::lower_bound(latin.begin(), latin.end(), column,
                                     [](const Record::LatinColumn &entry, const QString &name) { return entry.name < name; });
    latin.insert(position, Record::LatinColumn{column, column.toLatin1(), type});
}

void Record::loadTableSchema(const QString &table)
{
    QSqlDatabase db = Baza::instance()->database();
    const QSqlRecord description = db.driver() ? db.driver()->record(table) : QSqlRecord();
    QStringList names;
    names.reserve(description.count());
    for (int i = 0; i < description.count(); ++i) {
        const QSqlField field = description.field(i);
        names.append(field.name());
        registerColumnType(table, field.name(), int(field.type()));
    }
    SchemaCache &c = cache();
    QWriteLocker locker(&c.lock);
    c.columnSets.insert(table, QSet<QString>(names.cbegin(), names.cend()));
    c.columns.insert(table, names);
}

void Record::loadSchema()
{
    QSqlDatabase db = Baza::instance()->database();
    QStringList tables = db.driver() ? db.driver()->tables(QSql::Tables) : QStringList();
    for (const QString &table : qAsConst(tables))
        loadTableSchema(table);
    QStringList sorted = tables;
    sorted.sort(Qt::CaseSensitive);
    qDebug() << "Known tables " << sorted;

    QSet<QString> names;
    {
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
    auto found = c.columnSets.constFind(table);
    return found != c.columnSets.constEnd() && found->contains(column);
}

int Record::columnType(const QString &table, const QString &column)
{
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
    if (needColumns ? !hasColumnList(table) : !hasTypeMap(table))
        loadTableSchema(table);
    SchemaCache &c = cache();
    QReadLocker locker(&c.lock);
    return TableSchema{c.columns.value(table), c.columnSets.value(table), c.types.value(table),
                       c.latinColumns.value(table)};
}

void Record::clearColumnCache()
{
    SchemaCache &c = cache();
    QWriteLocker locker(&c.lock);
    c.columns.clear();
    c.columnSets.clear();
}

bool Record::isLatin1(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xff)
            return false;
    }
    return true;
}
