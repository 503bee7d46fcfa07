#include "StatementCache.h"

#include "SqlQuery.h"

#include <QHash>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>

namespace {
// A few dozen shapes cover a till; more only come from rare writes.
const int limit = 64;

thread_local QHash<QString, std::shared_ptr<QSqlQuery>> statements;

// Still prepared on the connection the caller uses: closing a connection
// finalizes its statements (the handle goes null), dropping it deletes
// the driver the statement points to.
bool usable(const QSqlQuery &query, const QSqlDatabase &db)
{
    if (query.driver() != db.driver() || !db.isOpen())
        return false;
    const QSqlResult *result = query.result();
    const QVariant handle = result ? result->handle() : QVariant();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0
           && *static_cast<void *const *>(handle.constData()) != nullptr;
}
}

std::shared_ptr<QSqlQuery> StatementCache::prepared(const QSqlDatabase &db, const QString &text, bool *ok)
{
    const bool sqlite = db.driverName() == QLatin1String("QSQLITE");
    const QString key = sqlite ? db.connectionName() + QLatin1Char('\n') + text : QString();
    if (sqlite) {
        const std::shared_ptr<QSqlQuery> cached = statements.value(key);
        // Held only by the cache (and now this copy): free to hand out.
        if (cached && cached.use_count() == 2 && usable(*cached, db)) {
            *ok = true;
            return cached;
        }
    }
    auto query = std::make_shared<QSqlQuery>(sqlQuery(db));
    *ok = query->prepare(text);
    if (!sqlite || !*ok || !usable(*query, db))
        return query;
    const auto held = statements.constFind(key);
    if (held != statements.constEnd() && held->use_count() > 1)
        return query; // the cached one is busy: this one stays the caller's
    if (held == statements.constEnd() && statements.size() >= limit)
        statements.clear();
    statements.insert(key, query);
    return query;
}

std::shared_ptr<QSqlQuery> StatementCache::executed(const QSqlDatabase &db, const QString &text,
                                                    const QVariantList &values, QString *error)
{
    bool ok = false;
    std::shared_ptr<QSqlQuery> query = prepared(db, text, &ok);
    if (ok) {
        for (int i = 0; i < values.size(); ++i)
            query->bindValue(i, values.at(i));
        if (execQuery(*query))
            return query;
    }
    *error = query->lastError().text();
    return nullptr;
}
