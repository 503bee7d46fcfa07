#include "DocumentNumbering.h"

#include "Baza.h"

#include <QSqlError>
#include <QSqlQuery>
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

int DocumentNumbering::draw(const QSqlDatabase &db, int typeCode, int year, QString *error)
{
    const bool sqlite = db.driverName() == QLatin1String("QSQLITE");
    QSqlQuery query = sqlQuery(db);
    query.setForwardOnly(true);
    const QVariantList key{typeCode, year};

    // The common path touches the counter row alone, however many
    // documents exist: the update takes the row's lock (every other till
    // waits here until this save ends) and counts on.
    const QString next = QStringLiteral("UPDATE document_number SET number = number + 1 WHERE code = ? AND year = ?");
    if (!run(query, next, key, error))
        return 0;
    if (query.numRowsAffected() < 1) {
        // The first number of the code in this year. Documents numbered
        // before the counter existed (older installations, documents of
        // the central server) are counted once, here, through the index
        // on type and issue date, which serves the year's range alone.
        const QString highest = QStringLiteral("SELECT max(d.number) FROM document d INNER JOIN document_type dt "
                                               "ON dt.id = d.type_id WHERE dt.code = ? AND d.issue_date >= ? "
                                               "AND d.issue_date < ?");
        const QString from = QString::number(year).rightJustified(4, QLatin1Char('0')) + QStringLiteral("-01-01");
        const QString to = QString::number(year + 1).rightJustified(4, QLatin1Char('0')) + QStringLiteral("-01-01");
        if (!run(query, highest, {typeCode, from, to}, error))
            return 0;
        const int stored = query.next() ? query.value(0).toInt() : 0;
        // Another till may create the row at the same moment: the second
        // insert is ignored and its update below waits for the first.
        const QString create = sqlite
            ? QStringLiteral("INSERT OR IGNORE INTO document_number (code, year, number) VALUES (?, ?, ?)")
            : QStringLiteral("INSERT IGNORE INTO document_number (code, year, number) VALUES (?, ?, ?)");
        if (!run(query, create, {typeCode, year, stored}, error) || !run(query, next, key, error))
            return 0;
        if (query.numRowsAffected() < 1) {
            *error = QStringLiteral("nema brojaca za sifru %1 i godinu %2").arg(typeCode).arg(year);
            return 0;
        }
    }
    if (!run(query, QStringLiteral("SELECT number FROM document_number WHERE code = ? AND year = ?"), key, error))
        return 0;
    if (!query.next()) {
        *error = QStringLiteral("nema brojaca za sifru %1 i godinu %2").arg(typeCode).arg(year);
        return 0;
    }
    const int number = query.value(0).toInt();
    query.finish();
    return number;
}

QString DocumentNumbering::code(const QString &storeCode, int typeId, int year, int number)
{
    return storeCode + QLatin1Char('.') + QString::number(typeId % 256) + QLatin1Char('.')
           + QString::number(year).rightJustified(4, QLatin1Char('0')) + QLatin1Char('.') + QString::number(number);
}
