/*
 * Reads the logger tables back for the tests, numbers through the program's own connection and
 * dates and counts through the fixture's client. The values and dates of one name both come in id
 * order, so the two lists line up entry by entry.
 */
#include "LoggerRows.h"

#include "Baza.h"
#include "DbFixture.h"
#include "StoredTime.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QTime>

namespace LoggerRows {

QList<double> values(const QString &name)
{
    QList<double> result;
    QSqlQuery query(Baza::instance()->database());
    query.prepare(QStringLiteral("SELECT r.`value` FROM variable_record r JOIN variable v ON v.id = r.variable_id "
                                 "WHERE v.name = ? ORDER BY r.id"));
    query.addBindValue(name);
    // A failed query gives a single -1, which a test can tell from the empty list of a name
    // without records.
    if (!query.exec())
        return {-1};
    while (query.next())
        result << query.value(0).toDouble();
    return result;
}

namespace {
// A stored record date as local time: the one UTC text on SQLite, UTC
// DATETIME fields on MariaDB.
QDateTime storedMoment(const DbFixture &db, const QString &row)
{
    if (db.engine() == DbFixture::Sqlite)
        return StoredTime::parse(row);
    // The date is the first ten characters and the time the eight from position 11; a fraction of
    // a second behind them is dropped.
    const QDate date = QDate::fromString(row.left(10), Qt::ISODate);
    const QTime time = QTime::fromString(row.mid(11, 8), QStringLiteral("HH:mm:ss"));
    // The fields must be marked as UTC before the conversion, or they would be taken as local
    // already.
    return QDateTime(date, time, Qt::UTC).toLocalTime();
}
} // namespace

QStringList dates(const DbFixture &db, const QString &name)
{
    QStringList local;
    for (const QString &row : db.clientRows(QStringLiteral("SELECT r.record_date FROM variable_record r JOIN variable v "
                                                           "ON v.id = r.variable_id WHERE v.name = '%1' ORDER BY r.id;")
                                                .arg(name)))
        local << storedMoment(db, row).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return local;
}

int count(const DbFixture &db, const QString &table)
{
    const QStringList rows = db.clientRows(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table));
    // COUNT(*) yields a row even for an empty table, so no row means the client gave no answer:
    // -1, not 0.
    return rows.isEmpty() ? -1 : rows.first().toInt();
}

} // namespace LoggerRows
