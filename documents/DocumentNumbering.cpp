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

    // The counter row of the code and year is created once; taking it for
    // update makes every other till wait here until this save ends. SQLite
    // has one writer at a time already: the insert makes this save it.
    const QString create = sqlite
        ? QStringLiteral("INSERT OR IGNORE INTO document_number (code, year, number) VALUES (?, ?, 0)")
        : QStringLiteral("INSERT INTO document_number (code, year, number) VALUES (?, ?, 0) "
                         "ON DUPLICATE KEY UPDATE number = number");
    if (!run(query, create, key, error))
        return 0;
    const QString counter = sqlite
        ? QStringLiteral("SELECT number FROM document_number WHERE code = ? AND year = ?")
        : QStringLiteral("SELECT number FROM document_number WHERE code = ? AND year = ? FOR UPDATE");
    if (!run(query, counter, key, error))
        return 0;
    if (!query.next()) {
        *error = QStringLiteral("nema brojaca za sifru %1 i godinu %2").arg(typeCode).arg(year);
        return 0;
    }
    int last = query.value(0).toInt();

    // Documents numbered elsewhere (received from the central server,
    // stored before the counter existed) count as well.
    const QString yearOf = sqlite ? QStringLiteral("CAST(substr(d.issue_date, 1, 4) AS INTEGER)")
                                  : QStringLiteral("YEAR(d.issue_date)");
    const QString highest = QStringLiteral("SELECT max(d.number) FROM document d INNER JOIN document_type dt "
                                           "ON dt.id = d.type_id WHERE d.status = 'ok' AND dt.code = ? AND ")
                            + yearOf + QStringLiteral(" = ?");
    if (!run(query, highest, key, error))
        return 0;
    if (!query.next()) {
        *error = QStringLiteral("najveci broj nije procitan");
        return 0;
    }
    last = qMax(last, query.value(0).toInt());

    const int number = last + 1;
    if (!run(query, QStringLiteral("UPDATE document_number SET number = ? WHERE code = ? AND year = ?"),
             {number, typeCode, year}, error))
        return 0;
    query.finish();
    return number;
}

QString DocumentNumbering::code(const QString &storeCode, int typeId, int year, int number)
{
    return storeCode + QLatin1Char('.') + QString::number(typeId % 256) + QLatin1Char('.')
           + QString::number(year).rightJustified(4, QLatin1Char('0')) + QLatin1Char('.') + QString::number(number);
}
