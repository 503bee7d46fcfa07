#include "StatementCache.h"

#include "MariadbClient.h"
#include "SqlQuery.h"

#include <QDebug>
#include <QHash>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVector>

#include <algorithm>

namespace {
// A few dozen shapes cover a till; more only come from rare writes.
const int limit = 64;

// Where a statement was prepared: for MariaDB the server connection and
// the cache's generation of it (below); both 0 for SQLite.
struct Place
{
    unsigned long connection = 0;
    quint64 generation = 0;

    bool operator==(const Place &other) const
    {
        return connection == other.connection && generation == other.generation;
    }
};

struct Kept
{
    std::shared_ptr<QSqlQuery> query;
    Place place;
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

// The server's id of the connection a MariaDB handle holds now, or 0 when
// the client library cannot say or knows the connection lost: the next
// prepare then opens a new one.
unsigned long serverConnection(const QSqlDatabase &db)
{
    return MariadbClient::serverConnection(MariadbClient::connection(db));
}

// A MariaDB statement still prepared on the server. A connection opened
// again under the same handle (by the program, or by a client that
// reconnects by itself) leaves every statement of the old one marked with
// the lost connection's error, which only a new prepare clears.
bool mariadbStatementLive(const QVariant &handle)
{
    void *statement = MariadbClient::statement(handle);
    return statement && MariadbClient::statementError(statement) == 0;
}

// A statement of the cache's own on every MariaDB connection it keeps
// statements for, prepared and never run. The client marks it lost with
// every other statement of the connection, those that return rows too,
// whose marks the driver does not show. While it stands unmarked, what was
// kept since it was prepared is prepared on the server; once marked, the
// generation moves on and everything kept before is prepared again.
struct Sentinel
{
    std::shared_ptr<QSqlQuery> query;
    unsigned long connection = 0;
    quint64 generation = 0;
};

thread_local QHash<QString, Sentinel> sentinels;

// MariaDB statements of a connection the client lost and opened again
// under the same handle. Letting go of one sends its close with its old
// id to the new connection, whose own statements are numbered afresh: the
// close would end a live statement of the same number there (the next run
// of that one then finds it unknown). They are held, one group per handle,
// until the program closes the handle, which lets them go without a word
// to the server.
struct Retired
{
    QPointer<QSqlDriver> driver;
    void *handle = nullptr;
    QVector<QSqlQuery> queries;
};

thread_local QVector<Retired> retired;

void retire(const QSqlQuery &query)
{
    QSqlDriver *driver = const_cast<QSqlDriver *>(query.driver());
    void *mysql = MariadbClient::connection(driver);
    if (!mysql || !driver->isOpen())
        return; // closed: nothing reaches a server any more
    for (Retired &group : retired) {
        if (group.driver == driver && group.handle == mysql) {
            group.queries.append(query);
            return;
        }
    }
    retired.append(Retired{driver, mysql, {query}});
}

// Those whose handle the program has closed since (or dropped) go now.
void releaseRetired()
{
    retired.erase(std::remove_if(retired.begin(), retired.end(),
                                 [](const Retired &group) {
                                     return !group.driver || !group.driver->isOpen()
                                            || MariadbClient::connection(group.driver) != group.handle;
                                 }),
                  retired.end());
}

// The place to keep statements of this MariaDB connection at, or none
// (generation 0) when the client library cannot tell a lost connection.
Place mariadbPlace(const QSqlDatabase &db)
{
    const unsigned long connection = serverConnection(db);
    if (connection == 0)
        return Place{};
    Sentinel &sentinel = sentinels[db.connectionName()];
    if (sentinel.query && sentinel.connection == connection && sentinel.query->driver() == db.driver()
        && mariadbStatementLive(sentinel.query->result()->handle()))
        return Place{connection, sentinel.generation};
    if (sentinel.query && sentinel.query->driver() == db.driver())
        retire(*sentinel.query);
    ++sentinel.generation;
    sentinel.connection = connection;
    sentinel.query = std::make_shared<QSqlQuery>(sqlQuery(db));
    if (!sentinel.query->prepare(QStringLiteral("DO 0")) || !mariadbStatementLive(sentinel.query->result()->handle())) {
        sentinel.query.reset();
        return Place{};
    }
    return Place{connection, sentinel.generation};
}

// Still prepared on the connection the caller uses: closing a connection
// finalizes its statements (the handle goes null), dropping it deletes
// the driver the statement points to, and a MariaDB connection opened
// again, by the program or by the client, leaves its statements behind. A
// statement whose last run failed is prepared anew: the failure may have
// been the connection's.
bool usable(const Kept &kept, const QSqlDatabase &db, const Place &place)
{
    const QSqlQuery &query = *kept.query;
    if (query.driver() != db.driver() || !db.isOpen())
        return false;
    const QSqlResult *result = query.result();
    const QVariant handle = result ? result->handle() : QVariant();
    if (isSqlite(db))
        return handleOf<void>(handle, "sqlite3_stmt*") != nullptr;
    if (place.generation == 0 || !(kept.place == place) || query.lastError().isValid())
        return false;
    // A statement without rows shows its own mark as well.
    return handleOf<void>(handle, "MYSQL_STMT*") == nullptr || mariadbStatementLive(handle);
}

// A kept statement the cache lets go: one of an earlier MariaDB connection
// on the same handle is retired (above); others go at once.
void letGo(const Kept &kept, const QSqlDatabase &db, const Place &place)
{
    if (kept.place.generation != 0 && kept.query->driver() == db.driver() && !(kept.place == place))
        retire(*kept.query);
}
}

std::shared_ptr<QSqlQuery> StatementCache::prepared(const QSqlDatabase &db, const QString &text, bool *ok)
{
    const bool sqlite = isSqlite(db);
    if (!retired.isEmpty())
        releaseRetired();
    const Place place = sqlite || !isMysql(db) ? Place{} : mariadbPlace(db);
    const bool keep = sqlite || place.generation != 0;
    const QString key = keep ? db.connectionName() + QLatin1Char('\n') + text : QString();
    if (keep) {
        const Kept cached = statements.value(key);
        // Held only by the cache (and now this copy): free to hand out.
        if (cached.query && cached.query.use_count() == 2 && usable(cached, db, place)) {
            *ok = true;
            return cached.query;
        }
    }
    auto query = std::make_shared<QSqlQuery>(sqlQuery(db));
    *ok = query->prepare(text);
    const Kept made{query, place};
    if (!keep || !*ok || !usable(made, db, place))
        return query;
    const auto held = statements.constFind(key);
    if (held != statements.constEnd() && held->query.use_count() > 1)
        return query; // the cached one is busy: this one stays the caller's
    if (held == statements.constEnd() && statements.size() >= limit) {
        for (const Kept &old : qAsConst(statements))
            letGo(old, db, place);
        statements.clear();
    } else if (held != statements.constEnd()) {
        letGo(*held, db, place);
    }
    statements.insert(key, made);
    return query;
}

bool StatementCache::preparedAgain(QSqlQuery &query)
{
    // ER_UNKNOWN_STMT_HANDLER: the server answered, so the connection is
    // the new one; the statement text and the values are still ours.
    if (!query.driver() || query.driver()->dbmsType() != QSqlDriver::MySqlServer
        || query.lastError().nativeErrorCode() != QLatin1String("1243"))
        return false;
    const QString text = query.lastQuery();
    const int count = query.boundValues().size();
    QVariantList values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(query.boundValue(i));
    qWarning().noquote() << "Server ne poznaje pripremljenu naredbu, priprema se ponovo:" << query.lastError().text();
    // A statement of its own: preparing this one again would first close
    // its old id on the new connection.
    QSqlQuery fresh(query.driver()->createResult());
    fresh.setForwardOnly(query.isForwardOnly());
    fresh.setNumericalPrecisionPolicy(query.numericalPrecisionPolicy());
    const bool ok = fresh.prepare(text);
    retire(query);
    query = fresh;
    if (!ok)
        return false;
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    return true;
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
