/*
 * Fetches rows by id and hands them one at a time to the callback. SQLite repeats one cached
 * statement per id, while other drivers get a single IN list rendered and bound by SqlCondition.
 */
#include "SqlByIds.h"

#include "SqlCondition.h"
#include "SqlQuery.h"
#include "StatementCache.h"

#include <QSqlError>
#include <QSqlQuery>

bool selectByIds(const QSqlDatabase &db, const QString &select, const QList<int> &ids,
                 const std::function<void(const QSqlQuery &)> &row, QString *error)
{
    // No ids means success with no rows; going on would render the list as "id IN ()".
    if (ids.isEmpty())
        return true;
    auto failed = [&](const QSqlQuery &query) {
        if (error)
            *error = query.lastError().text();
        return false;
    };
    if (db.driverName() == QLatin1String("QSQLITE")) {
        bool prepared = false;
        const std::shared_ptr<QSqlQuery> one = StatementCache::prepared(db, select + QStringLiteral(" WHERE id = ?"), &prepared);
        if (!prepared)
            return failed(*one);
        one->setForwardOnly(true);
        // Rows of earlier ids have already reached the callback when a later id fails. An id
        // listed twice is delivered twice here, but once by the IN list.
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
    QVariantList list;
    for (int id : ids)
        list << id;
    const SqlCondition inList(QStringLiteral("id"), SqlCondition::In, list);
    if (!query.prepare(select + QStringLiteral(" WHERE ") + inList.toSql(db)))
        return failed(query);
    // Binding follows prepare(), since preparing a statement discards values bound before it.
    inList.bindValues(query);
    if (!execQuery(query))
        return failed(query);
    while (query.next())
        row(query);
    return true;
}
