/*
 * Answers whether a stored row is still pointed at, by first learning which foreign keys target
 * its table and then probing each of those columns for the row's id. The list of keys comes from
 * the schema and is kept in a process-wide cache, while the probes run anew on every call. A
 * failure in either step comes back as non-empty text, so a caller testing for emptiness treats it
 * as a reference.
 */
#include "RowReferences.h"

#include "Baza.h"
#include "Record.h"
#include "SqlQuery.h"
#include "StatementCache.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

#include <memory>

namespace {

struct ForeignKey
{
    QString table;
    QString column;
};

// Guards referrerCache. It is held only around the hash itself, not during the schema read, so two
// threads may both read the same table's keys; the later insert then replaces the earlier.
QMutex referrerMutex;
QHash<QString, QVector<ForeignKey>> referrerCache;

// The tables and columns whose foreign keys name `table`.
QVector<ForeignKey> readReferrers(const QSqlDatabase &db, const QString &table, bool *ok)
{
    QVector<ForeignKey> keys;
    *ok = true;
    QSqlQuery query = sqlQuery(db);
    if (db.driverName() == QLatin1String("QSQLITE")) {
        for (const QString &other : db.tables(QSql::Tables)) {
            if (!query.exec(QStringLiteral("PRAGMA foreign_key_list(%1)")
                                .arg(db.driver()->escapeIdentifier(other, QSqlDriver::TableName)))) {
                *ok = false;
                return keys;
            }
            while (query.next()) {
                if (query.value(2).toString() == table && query.value(4).toString() == QLatin1String("id"))
                    keys.append(ForeignKey{other, query.value(3).toString()});
            }
        }
        return keys;
    }
    query.prepare(QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE"
                                 " WHERE REFERENCED_TABLE_SCHEMA = DATABASE() AND TABLE_SCHEMA = DATABASE()"
                                 " AND REFERENCED_TABLE_NAME = ? AND REFERENCED_COLUMN_NAME = 'id'"));
    query.addBindValue(table);
    if (!execQuery(query)) {
        *ok = false;
        return keys;
    }
    while (query.next())
        keys.append(ForeignKey{query.value(0).toString(), query.value(1).toString()});
    return keys;
}

} // namespace

QString RowReferences::referrer(const QString &table, int id)
{
    QSqlDatabase db = Baza::instance()->database();
    const QString cacheKey = db.driverName() + QLatin1Char('\n') + db.databaseName() + QLatin1Char('\n') + table;
    QVector<ForeignKey> keys;
    bool known = false;
    {
        QMutexLocker lock(&referrerMutex);
        const auto found = referrerCache.constFind(cacheKey);
        if (found != referrerCache.constEnd()) {
            // Copied out, so the probes below run without the lock.
            keys = *found;
            known = true;
        }
    }
    if (!known) {
        bool ok = false;
        keys = readReferrers(db, table, &ok);
        // Returns before the insert, so a failed read is not cached and the next call tries again.
        if (!ok)
            return table + QStringLiteral(" (ključevi nisu pročitani)");
        QMutexLocker lock(&referrerMutex);
        referrerCache.insert(cacheKey, keys);
    }
    for (const ForeignKey &key : qAsConst(keys)) {
        // Names from the schema itself, quoted by the driver.
        const QString from = db.driver()->escapeIdentifier(key.table, QSqlDriver::TableName);
        const QString column = db.driver()->escapeIdentifier(key.column, QSqlDriver::FieldName);
        QString text = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(from, column);
        QVariantList values{id};
        // For id 7 in a self-referring table the condition ends "= ? AND id <> ?" with values 7,
        // 7; the values must follow the placeholders' order.
        if (key.table == table) {
            text += QStringLiteral(" AND id <> ?");
            values << id;
        }
        text += QStringLiteral(" LIMIT 1");
        QString error;
        const std::shared_ptr<QSqlQuery> query = StatementCache::executed(db, text, values, &error);
        if (!query)
            return key.table + QLatin1Char('.') + key.column + QStringLiteral(" (") + error + QLatin1Char(')');
        const bool found = query->next();
        // The result is taken before finish(), which ends the read and leaves no row to step to.
        query->finish();
        if (found)
            return key.table + QLatin1Char('.') + key.column;
    }
    return QString();
}
