#include "StatementCache.h"

#include "SqlQuery.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace {
// A few dozen shapes cover a till; more only come from rare writes.
const int limit = 64;

struct Kept
{
    std::shared_ptr<QSqlQuery> query;
    // The server connection the statement was prepared on (MariaDB); 0 for SQLite.
    unsigned long connection = 0;
};

thread_local QHash<QString, Kept> statements;

bool isSqlite(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QSQLITE");
}

bool isMysql(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QMYSQL") || db.driverName() == QLatin1String("QMARIADB");
}

template<typename T>
T *handleOf(const QVariant &handle, const char *type)
{
    if (!handle.isValid() || qstrcmp(handle.typeName(), type) != 0)
        return nullptr;
    return *static_cast<T *const *>(handle.constData());
}

// What the MariaDB client library says of a connection and its statements,
// asked without a round trip; null where the library does not say.
struct MariadbClient
{
    unsigned long (*threadId)(void *) = nullptr;
    int (*socket)(void *) = nullptr;
    unsigned int (*statementError)(void *) = nullptr;

    bool known() const { return threadId && socket && statementError; }
};

const MariadbClient &mariadbClient()
{
#ifdef Q_OS_UNIX
    static const MariadbClient client = [] {
        MariadbClient found;
        // The client library the driver plugin brought in, not a copy of our own.
        if (void *loaded = dlopen("libmariadb.so.3", RTLD_LAZY | RTLD_NOLOAD)) {
            found.threadId = reinterpret_cast<unsigned long (*)(void *)>(dlsym(loaded, "mysql_thread_id"));
            found.socket = reinterpret_cast<int (*)(void *)>(dlsym(loaded, "mysql_get_socket"));
            found.statementError = reinterpret_cast<unsigned int (*)(void *)>(dlsym(loaded, "mysql_stmt_errno"));
        }
        return found;
    }();
#else
    static const MariadbClient client;
#endif
    return client;
}

// The server's id of the connection a MariaDB handle holds now, or 0 when
// the client library cannot say or knows the connection lost: the next
// prepare then opens a new one.
unsigned long serverConnection(const QSqlDatabase &db)
{
    const MariadbClient &client = mariadbClient();
    void *mysql = db.driver() ? handleOf<void>(db.driver()->handle(), "MYSQL*") : nullptr;
    if (!client.known() || !mysql || client.socket(mysql) < 0)
        return 0;
    return client.threadId(mysql);
}

// A MariaDB statement still prepared on the server. The client opens a
// lost connection again by itself (the connection option asks it to),
// under the same handle and perhaps under the same id after a server
// restart; it then marks every statement of the old connection with the
// lost connection's error, which only a new prepare clears. Statements
// that return rows are not kept: the driver shows their result, not the
// statement.
bool mariadbStatementLive(const QVariant &handle)
{
    void *statement = handleOf<void>(handle, "MYSQL_STMT*");
    return statement && mariadbClient().statementError(statement) == 0;
}

// The connection a statement is kept for: the engine's connection handle,
// or 0 when statements of this engine are not kept.
unsigned long connectionOf(const QSqlDatabase &db)
{
    if (isSqlite(db))
        return 0;
    return isMysql(db) ? serverConnection(db) : 0;
}

// Still prepared on the connection the caller uses: closing a connection
// finalizes its statements (the handle goes null), dropping it deletes
// the driver the statement points to, and a MariaDB connection opened
// again, by the program or by the client, leaves its statements behind. A
// statement whose last run failed is prepared anew: the failure may have
// been the connection's.
bool usable(const Kept &kept, const QSqlDatabase &db, unsigned long connection)
{
    const QSqlQuery &query = *kept.query;
    if (query.driver() != db.driver() || !db.isOpen())
        return false;
    const QSqlResult *result = query.result();
    const QVariant handle = result ? result->handle() : QVariant();
    if (isSqlite(db))
        return handleOf<void>(handle, "sqlite3_stmt*") != nullptr;
    return connection != 0 && kept.connection == connection && !query.lastError().isValid()
           && mariadbStatementLive(handle);
}
}

std::shared_ptr<QSqlQuery> StatementCache::prepared(const QSqlDatabase &db, const QString &text, bool *ok)
{
    const bool sqlite = isSqlite(db);
    const unsigned long connection = connectionOf(db);
    const bool keep = sqlite || connection != 0;
    const QString key = keep ? db.connectionName() + QLatin1Char('\n') + text : QString();
    if (keep) {
        const Kept cached = statements.value(key);
        // Held only by the cache (and now this copy): free to hand out.
        if (cached.query && cached.query.use_count() == 2 && usable(cached, db, connection)) {
            *ok = true;
            return cached.query;
        }
    }
    auto query = std::make_shared<QSqlQuery>(sqlQuery(db));
    *ok = query->prepare(text);
    const Kept made{query, connection};
    if (!keep || !*ok || !usable(made, db, connection))
        return query;
    const auto held = statements.constFind(key);
    if (held != statements.constEnd() && held->query.use_count() > 1)
        return query; // the cached one is busy: this one stays the caller's
    if (held == statements.constEnd() && statements.size() >= limit)
        statements.clear();
    statements.insert(key, made);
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
