#include "DocumentNumbering.h"

#include "Baza.h"
#include "StatementCache.h"
#include "StoredTime.h"

#include <QDate>
#include <QDateTime>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

namespace {

bool run(QSqlQuery &query, const QString &statement, const QVariantList &values, QString *error)
{
    if (!query.prepare(statement)) {
        *error = query.lastError().text();
        return false;
    }
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (!execQuery(query)) {
        *error = query.lastError().text();
        return false;
    }
    return true;
}

} // namespace

namespace {

QMutex knownLock;
QSet<QPair<int, int>> known;

// The highest number stored for the code in the year, read once when its
// counter row is made: documents numbered before the counter existed (older
// installations, documents of the central server) count too. The index on
// type and issue date serves the year's range alone.
bool highestStored(QSqlQuery &query, int typeCode, int year, int *highest, QString *error)
{
    const QString statement = QStringLiteral("SELECT max(d.number) FROM document d INNER JOIN document_type dt "
                                             "ON dt.id = d.type_id WHERE dt.code = ? AND d.issue_date >= ? "
                                             "AND d.issue_date < ?");
    // The year is the till's local one, bound as the stored form of its ends.
    const QVariant from = StoredTime::bound(query.driver(), QDateTime(QDate(year, 1, 1), QTime(0, 0)));
    const QVariant to = StoredTime::bound(query.driver(), QDateTime(QDate(year + 1, 1, 1), QTime(0, 0)));
    if (!run(query, statement, {typeCode, from, to}, error))
        return false;
    *highest = query.next() ? query.value(0).toInt() : 0;
    return true;
}

bool createCounter(QSqlQuery &query, bool sqlite, int typeCode, int year, QString *error)
{
    int stored = 0;
    if (!highestStored(query, typeCode, year, &stored, error))
        return false;
    // Another till may make the row at the same moment: the second insert
    // is ignored.
    const QString create = sqlite
        ? QStringLiteral("INSERT OR IGNORE INTO document_number (code, year, number) VALUES (?, ?, ?)")
        : QStringLiteral("INSERT IGNORE INTO document_number (code, year, number) VALUES (?, ?, ?)");
    return run(query, create, {typeCode, year, stored}, error);
}

} // namespace

bool DocumentNumbering::prepare(const QSqlDatabase &db, int typeCode, int year, QString *error)
{
    const QPair<int, int> key(typeCode, year);
    {
        QMutexLocker locker(&knownLock);
        if (known.contains(key))
            return true;
    }
    QSqlQuery query = sqlQuery(db);
    query.setForwardOnly(true);
    if (!run(query, QStringLiteral("SELECT number FROM document_number WHERE code = ? AND year = ?"),
             {typeCode, year}, error))
        return false;
    if (!query.next() && !createCounter(query, db.driverName() == QLatin1String("QSQLITE"), typeCode, year, error))
        return false;
    QMutexLocker locker(&knownLock);
    known.insert(key);
    return true;
}

int DocumentNumbering::draw(const QSqlDatabase &db, int typeCode, int year, QString *error)
{
    const bool sqlite = db.driverName() == QLatin1String("QSQLITE");
    const QVariantList key{typeCode, year};

    // The common path touches the counter row alone, however many
    // documents exist: the update takes the row's lock (every other till
    // waits here until this save ends) and counts on. MariaDB hands the new
    // number back as the statement's insert id, in the same round trip.
    // SQLite reads it back: the caller's transaction holds the database's
    // write lock, so nobody counts in between, and a plain read costs less
    // than the temporary table a RETURNING clause makes.
    const QString next = sqlite ? QStringLiteral("UPDATE document_number SET number = number + 1 "
                                                 "WHERE code = ? AND year = ?")
                                : QStringLiteral("UPDATE document_number SET number = LAST_INSERT_ID(number + 1) "
                                                 "WHERE code = ? AND year = ?");
    // 1: drawn, 0: no counter row, -1: a statement failed.
    auto count = [&](int *number) {
        const std::shared_ptr<QSqlQuery> update = StatementCache::executed(db, next, key, error);
        if (!update)
            return -1;
        const int rows = update->numRowsAffected();
        const QVariant id = sqlite || rows < 1 ? QVariant() : update->lastInsertId();
        update->finish();
        if (rows < 1)
            return 0;
        if (id.isValid() && id.toInt() > 0) {
            *number = id.toInt();
            return 1;
        }
        // SQLite, or a driver that does not pass the id on: the row, locked by now.
        const std::shared_ptr<QSqlQuery> read = StatementCache::executed(
            db, QStringLiteral("SELECT number FROM document_number WHERE code = ? AND year = ?"), key, error);
        if (!read)
            return -1;
        const bool found = read->next();
        if (found)
            *number = read->value(0).toInt();
        // A cached read holds no snapshot once done.
        read->finish();
        return found ? 1 : 0;
    };
    int number = 0;
    int drawn = count(&number);
    if (drawn == 0) {
        // No counter yet (nobody prepared it): made here, inside the
        // caller's transaction.
        QSqlQuery query = sqlQuery(db);
        query.setForwardOnly(true);
        if (!createCounter(query, sqlite, typeCode, year, error))
            return 0;
        query.finish();
        drawn = count(&number);
        if (drawn == 0)
            *error = QStringLiteral("nema brojaca za sifru %1 i godinu %2").arg(typeCode).arg(year);
    }
    return drawn == 1 ? number : 0;
}

QString DocumentNumbering::code(const QString &storeCode, int typeId, int year, int number)
{
    return storeCode + QLatin1Char('.') + QString::number(typeId % 256) + QLatin1Char('.')
           + QString::number(year).rightJustified(4, QLatin1Char('0')) + QLatin1Char('.') + QString::number(number);
}
