/*
 * Checks a JSON row against the column types its table declares and reports the first member that
 * does not fit. problem() gets the table's kinds through kindsOf(), which keeps them in a
 * process-wide cache; on a miss the declared types are read from the database and kindOf() sorts
 * each one. valueProblem() then judges the members one at a time. When the types cannot be read,
 * the failure is logged and the row passes unchecked, since no member matches a known column.
 */
#include "ColumnKinds.h"

#include "Baza.h"
#include "Record.h"
#include "SqlQuery.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>


namespace {

struct KindTable
{
    QHash<QString, ColumnKinds::Kind> kinds;
    // BIGINT columns take the whole 64-bit range, the others 32 bits.
    QSet<QString> wide;
};

// Held only around the cache look-up and the insert, never during the schema read. Two threads may
// therefore read the same table at once; the later insert replaces the earlier.
QMutex kindMutex;
QHash<QString, KindTable> kindCache;

KindTable readKinds(const QString &table)
{
    KindTable result;
    // The name is only used once the schema knows it.
    if (Record::columns(table).isEmpty())
        return result;
    const QHash<QString, QString> declared = ColumnKinds::declaredTypes(table, Baza::instance()->database());
    for (auto it = declared.constBegin(); it != declared.constEnd(); ++it) {
        result.kinds.insert(it.key(), ColumnKinds::kindOf(it.value()));
        // "bigint(20)" is already Whole by kindOf(), so the wider range has to be remembered
        // separately.
        if (it.value().contains(QLatin1String("bigint"), Qt::CaseInsensitive))
            result.wide.insert(it.key());
    }
    return result;
}

KindTable kindsOf(const QString &table)
{
    const QSqlDatabase db = Baza::instance()->database();
    // Driver and database name are part of the key so that tables of the same name in two
    // databases keep separate kinds.
    const QString key = db.driverName() + QLatin1Char('\n') + db.databaseName() + QLatin1Char('\n') + table;
    {
        QMutexLocker lock(&kindMutex);
        const auto found = kindCache.constFind(key);
        if (found != kindCache.constEnd())
            return *found;
    }
    const KindTable read = readKinds(table);
    // An empty result is not cached, so an unknown table or a failed read is tried again on the
    // next call. A filled entry stays until the process ends, so later schema changes are not
    // noticed.
    if (!read.kinds.isEmpty()) {
        QMutexLocker lock(&kindMutex);
        kindCache.insert(key, read);
    }
    return read;
}

} // namespace

QHash<QString, QString> ColumnKinds::declaredTypes(const QString &table, const QSqlDatabase &db)
{
    QHash<QString, QString> result;
    if (table.isEmpty() || !db.driver())
        return result;
    QSqlQuery query = sqlQuery(db);
    const bool sqlite = db.driverName() == QLatin1String("QSQLITE");
    if (sqlite) {
        // The name goes into the statement's text only once the connection
        // knows the table.
        if (!db.tables(QSql::Tables).contains(table))
            return result;
        if (!query.exec(QStringLiteral("PRAGMA table_info(%1)")
                            .arg(db.driver()->escapeIdentifier(table, QSqlDriver::TableName)))) {
            qWarning().noquote() << "Vrste kolona nisu procitane, redovi se ne provjeravaju:" << table
                                 << query.lastError().text();
            return result;
        }
        while (query.next())
            result.insert(query.value(1).toString(), query.value(2).toString());
        return result;
    }
    query.prepare(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS"
                                 " WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"));
    query.addBindValue(table);
    if (!execQuery(query)) {
        qWarning().noquote() << "Vrste kolona nisu procitane, redovi se ne provjeravaju:" << table
                             << query.lastError().text();
        return result;
    }
    while (query.next())
        result.insert(query.value(0).toString(), query.value(1).toString());
    return result;
}

QString ColumnKinds::problem(const QString &table, const QJsonObject &row)
{
    const KindTable kinds = kindsOf(table);
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        // The match is case-sensitive: a member "Quantity" is not checked against a column
        // "quantity".
        const auto kind = kinds.kinds.constFind(it.key());
        if (kind == kinds.kinds.constEnd())
            continue;
        const QString problem = valueProblem(it.key(), *kind, it.value(), kinds.wide.contains(it.key()));
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}
