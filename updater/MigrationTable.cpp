/*
 * Reads and extends the list of applied database versions, and names the patch script that belongs
 * to a version. All SQL goes through the connection Baza hands out, so callers share its state,
 * including a transaction open on it.
 */
#include "MigrationTable.h"

#include "Baza.h"
#include "SqlQuery.h"
#include "TimeSource.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QList<MigrationTable::Row> MigrationTable::rows()
{
    QList<Row> result;
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.setForwardOnly(true);
    // A failed query gives the same empty list as an empty table; the caller cannot tell them
    // apart.
    if (!query.exec(QStringLiteral("SELECT version, apply_time FROM migration ORDER BY version ASC")))
        return result;
    while (query.next())
        result.append({query.value(0).toString(), query.value(1).toLongLong()});
    return result;
}

bool MigrationTable::record(const QString &version, QString *error)
{
    const QSqlDatabase db = Baza::instance()->database();
    const QDateTime now = TimeSource::now();
    // The two engines have always kept the time in different units.
    const qint64 applyTime = db.driverName() == QLatin1String("QSQLITE") ? now.toMSecsSinceEpoch()
                                                                         : now.toSecsSinceEpoch();
    QSqlQuery insert = sqlQuery(db);
    insert.prepare(QStringLiteral("INSERT INTO migration (version, apply_time) VALUES (?, ?)"));
    insert.addBindValue(version);
    insert.addBindValue(applyTime);
    if (execQuery(insert))
        return true;
    // Kept before the lookup, so the caller hears why the insert failed and not what the lookup
    // said.
    const QString insertError = insert.lastError().text();
    // A version forgotten in memory (resetDbVersion) is still in the table.
    QSqlQuery exists = sqlQuery(db);
    // A row found here keeps its earlier apply_time; the new time is dropped.
    exists.prepare(QStringLiteral("SELECT 1 FROM migration WHERE version = ?"));
    exists.addBindValue(version);
    if (execQuery(exists) && exists.next())
        return true;
    if (error)
        *error = insertError;
    return false;
}

QString MigrationTable::patchPath(const QString &version)
{
    // The version goes in unchanged, so the script's file name has to be the version plus ".sql".
    return QStringLiteral(":/sql/sql/") + Baza::dbType + QStringLiteral("/patch/") + version + QStringLiteral(".sql");
}
