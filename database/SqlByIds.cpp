#include "SqlByIds.h"

#include "SqlQuery.h"
#include "StatementCache.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

bool selectByIds(const QSqlDatabase &db, const QString &select, const QList<int> &ids,
                 const std::function<void(const QSqlQuery &)> &row, QString *error)
{
    if (ids.isEmpty())
        return true;
    auto failed = [&](const QSqlQuery &query) {
        if (error)
            *error = query.lastError().text();
        return false;
    };
    if (db.driverName() == QLatin1String("QSQLITE")) {
        bool prepared = false;
        const std::shared_ptr<QSqlQuery> one = StatementCache::prepared(db, select + QStringLiteral(" = ?"), &prepared);
        if (!prepared)
            return failed(*one);
        one->setForwardOnly(true);
        for (int id : ids) {
            one->bindValue(0, id);
            if (!execQuery(*one))
                return failed(*one);
            // Read to its end: the cached statement keeps no snapshot.
            while (one->next())
                row(*one);
        }
        return true;
    }
    QSqlQuery query = sqlQuery(db);
    query.setForwardOnly(true);
    QStringList marks;
    for (int i = 0; i < ids.size(); ++i)
        marks << QStringLiteral("?");
    if (!query.prepare(select + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')')))
        return failed(query);
    for (int id : ids)
        query.addBindValue(id);
    if (!execQuery(query))
        return failed(query);
    while (query.next())
        row(query);
    return true;
}
