#include "StoredTimeUpgrade.h"

#include "Baza.h"
#include "MigrationTable.h"
#include "Record.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "StoredTime.h"

#include <QDate>
#include <QDebug>
#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

#include <algorithm>

namespace {

// What SQLite needs no work for: the one form, character by character.
const char *const storedPattern = "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9]Z";
// MariaDB's zero date and what lies before DATETIME's range is no time.
const char *const firstValid = "1000-01-01 00:00:00";

int offsetAt(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime).offsetFromUtc();
}

// A DATETIME's text ("2026-12-15 11:25:49") as its fields, carried in a UTC
// value so that no local rule bends them.
QDateTime wallFields(const QString &text)
{
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    const QTime time = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
    return date.isValid() && time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
}

QString wallText(const QDateTime &wall)
{
    return wall.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

StoredTimeUpgrade::StoredTimeUpgrade(const QString &version, const QString &logName)
    : m_version(version)
    , m_logName(logName)
{
}

QList<StoredTimeUpgrade::Change> StoredTimeUpgrade::offsetChanges(const QDateTime &from, const QDateTime &to)
{
    // The wall fields read as UTC lie within a day of the moment they name;
    // two days on either side take in every change that touches the range.
    const qint64 end = to.toSecsSinceEpoch() + 2 * 86400;
    qint64 at = from.toSecsSinceEpoch() - 2 * 86400;
    // Summer-time changes are months apart: a step of six hours misses none.
    const qint64 step = 6 * 3600;
    int offset = offsetAt(at);
    QList<Change> changes;
    while (at < end) {
        const qint64 next = qMin(at + step, end);
        const int nextOffset = offsetAt(next);
        if (nextOffset != offset) {
            qint64 before = at;
            qint64 after = next;
            while (after - before > 1) {
                const qint64 middle = before + (after - before) / 2;
                (offsetAt(middle) == offset ? before : after) = middle;
            }
            // Local times before the change's own wall time had the old
            // offset; the hour an autumn change repeats thus reads as its
            // first pass, as Qt reads such a local time.
            changes.append({QDateTime::fromSecsSinceEpoch(after + offset, Qt::UTC), offset, nextOffset});
            offset = nextOffset;
        }
        at = next;
    }
    return changes;
}

bool StoredTimeUpgrade::fail(const QString &error)
{
    m_lastError = error;
    qCritical().noquote() << m_logName << QStringLiteral("Datumi nisu prevedeni u UTC:") << error;
    return false;
}

bool StoredTimeUpgrade::alreadyRecorded(QSqlDatabase &db, bool *recorded)
{
    QSqlQuery query = sqlQuery(db);
    query.prepare(QStringLiteral("SELECT 1 FROM migration WHERE version = ?"));
    query.addBindValue(m_version);
    if (!execQuery(query))
        return fail(query.lastError().text());
    *recorded = query.next();
    return true;
}

bool StoredTimeUpgrade::run()
{
    QSqlDatabase db = Baza::instance()->database();
    const bool sqlite = db.driverName() == QLatin1String("QSQLITE");
    // Held open to the end: a connection lost on the way is not opened
    // again under it, so the version cannot be recorded without the values.
    SqlTransaction transaction(db);
    if (!transaction.isActive())
        return fail(transaction.error());
    bool recorded = false;
    bool ok = alreadyRecorded(db, &recorded);
    if (ok && !recorded) {
        ok = sqlite ? convertSqlite(db) : convertMysql(db);
        QString error;
        if (ok && !MigrationTable::record(m_version, &error))
            ok = fail(error);
    }
    if (ok && !transaction.commit())
        ok = fail(transaction.error());
    if (!ok)
        return false;
    if (!recorded)
        qInfo().noquote() << m_logName << QStringLiteral("Datumi prevedeni u UTC:") << m_converted
                          << QStringLiteral("vrijednosti, necitljivih:") << m_unreadable;
    return true;
}

bool StoredTimeUpgrade::convertSqlite(QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    QStringList tables = db.tables(QSql::Tables);
    tables.sort();
    for (const QString &table : qAsConst(tables)) {
        // Earlier steps may have changed the table under the cache.
        Record::loadTableSchema(table);
        const QSet<QString> dateTimes = Record::dateTimeColumns(table);
        QStringList columns(dateTimes.cbegin(), dateTimes.cend());
        columns.sort();
        const QString quotedTable = driver->escapeIdentifier(table, QSqlDriver::TableName);
        for (const QString &column : qAsConst(columns)) {
            const QString quoted = driver->escapeIdentifier(column, QSqlDriver::FieldName);
            QSqlQuery select = sqlQuery(db);
            select.setForwardOnly(true);
            select.prepare(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %1 IS NOT NULL AND %1 NOT GLOB ?")
                               .arg(quoted, quotedTable));
            select.addBindValue(QString::fromLatin1(storedPattern));
            if (!execQuery(select))
                return fail(table + QLatin1Char('.') + column + QStringLiteral(": ") + select.lastError().text());
            QList<QPair<qint64, QString>> rows;
            while (select.next())
                rows.append({select.value(0).toLongLong(), select.value(1).toString()});
            select.finish();

            QSqlQuery update = sqlQuery(db);
            update.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(quotedTable, quoted));
            for (const auto &row : qAsConst(rows)) {
                if (StoredTime::isNone(row.second))
                    continue;
                const QDateTime value = StoredTime::parse(row.second);
                if (!value.isValid()) {
                    ++m_unreadable;
                    qWarning().noquote() << m_logName << QStringLiteral("Necitljiv datum ostaje kakav jeste:") << table
                                         << column << row.first << row.second;
                    continue;
                }
                update.addBindValue(StoredTime::text(value));
                update.addBindValue(row.first);
                if (!execQuery(update))
                    return fail(table + QLatin1Char('.') + column + QStringLiteral(": ") + update.lastError().text());
                ++m_converted;
            }
        }
    }
    return true;
}

bool StoredTimeUpgrade::convertMysql(QSqlDatabase &db)
{
    // TIMESTAMP columns hold moments already; only DATETIME holds wall time.
    QSqlQuery columns = sqlQuery(db);
    if (!columns.exec(QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS"
                                     " WHERE TABLE_SCHEMA = DATABASE() AND DATA_TYPE = 'datetime'"
                                     " ORDER BY TABLE_NAME, ORDINAL_POSITION")))
        return fail(columns.lastError().text());
    QList<QPair<QString, QString>> found;
    while (columns.next())
        found.append({columns.value(0).toString(), columns.value(1).toString()});
    columns.finish();
    for (const auto &column : qAsConst(found)) {
        if (!convertMysqlColumn(db, column.first, column.second))
            return false;
    }
    return true;
}

bool StoredTimeUpgrade::convertMysqlColumn(QSqlDatabase &db, const QString &table, const QString &column)
{
    const QSqlDriver *driver = db.driver();
    const QString quotedTable = driver->escapeIdentifier(table, QSqlDriver::TableName);
    const QString quoted = driver->escapeIdentifier(column, QSqlDriver::FieldName);
    const QString where = QStringLiteral(" WHERE %1 >= ?").arg(quoted);
    const QString name = table + QLatin1Char('.') + column;

    // The values' wall times, as text: the driver would read them as local
    // time and lose the hour a spring change skips.
    QSqlQuery range = sqlQuery(db);
    range.prepare(QStringLiteral("SELECT CAST(MIN(%1) AS CHAR), CAST(MAX(%1) AS CHAR) FROM %2").arg(quoted, quotedTable)
                  + where);
    range.addBindValue(QString::fromLatin1(firstValid));
    if (!execQuery(range))
        return fail(name + QStringLiteral(": ") + range.lastError().text());
    if (!range.next() || range.isNull(0))
        return true;
    const QString lowText = range.value(0).toString();
    const QString highText = range.value(1).toString();
    range.finish();
    const QDateTime low = wallFields(lowText);
    const QDateTime high = wallFields(highText);
    if (!low.isValid() || !high.isValid())
        return fail(name + QStringLiteral(": neispravan raspon ") + lowText + QStringLiteral(" - ") + highText);

    // One statement: each value moves by the offset its local time had.
    // Changes are looked for up to a horizon: later values are stand-ins
    // for "never" (9999-12-31), and a walk to them would make thousands of
    // branches; they take the offset the last change before it left.
    const QDateTime horizon = QDateTime::currentDateTimeUtc().addYears(25);
    const QList<Change> changes = offsetChanges(low, qMin(high, horizon));
    QString moved;
    QVariantList values;
    const QString shift = QStringLiteral("DATE_SUB(%1, INTERVAL ? SECOND)").arg(quoted);
    if (changes.isEmpty()) {
        moved = shift;
        values << offsetAt(low.toSecsSinceEpoch());
    } else {
        moved = QStringLiteral("CASE");
        for (const Change &change : changes) {
            moved += QStringLiteral(" WHEN %1 < ? THEN ").arg(quoted) + shift;
            values << wallText(change.wall) << change.before;
        }
        moved += QStringLiteral(" ELSE ") + shift + QStringLiteral(" END");
        values << changes.last().after;
    }
    QSqlQuery update = sqlQuery(db);
    update.prepare(QStringLiteral("UPDATE %1 SET %2 = ").arg(quotedTable, quoted) + moved + where);
    for (const QVariant &value : qAsConst(values))
        update.addBindValue(value);
    update.addBindValue(QString::fromLatin1(firstValid));
    if (!execQuery(update))
        return fail(name + QStringLiteral(": ") + update.lastError().text());
    m_converted += qMax(0, update.numRowsAffected());
    return true;
}
