#include "LoggerRows.h"

#include "Baza.h"
#include "DbFixture.h"

#include <QSqlQuery>

namespace LoggerRows {

QList<double> values(const QString &name)
{
    QList<double> result;
    QSqlQuery query(Baza::instance()->database());
    query.prepare(QStringLiteral("SELECT r.`value` FROM variable_record r JOIN variable v ON v.id = r.variable_id "
                                 "WHERE v.name = ? ORDER BY r.id"));
    query.addBindValue(name);
    if (!query.exec())
        return {-1};
    while (query.next())
        result << query.value(0).toDouble();
    return result;
}

QStringList dates(const DbFixture &db, const QString &name)
{
    return db.clientRows(QStringLiteral("SELECT r.record_date FROM variable_record r JOIN variable v ON v.id = r.variable_id "
                                        "WHERE v.name = '%1' ORDER BY r.id;").arg(name));
}

int count(const DbFixture &db, const QString &table)
{
    const QStringList rows = db.clientRows(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table));
    return rows.isEmpty() ? -1 : rows.first().toInt();
}

} // namespace LoggerRows
