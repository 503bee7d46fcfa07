#include "SqlQuery.h"

#include "Baza.h"
#include "SqlTransaction.h"
#include "StatementCache.h"

#include <QDebug>
#include <QThread>

namespace {

// A worker thread without a connection of its own must not fall back to the
// main thread's default connection: it gets its own from Baza instead. The
// main thread gets its connection from Baza as well: Qt's own fallback
// would open a closed one without the session's settings.
QSqlDatabase connectionFor(const QSqlDatabase &db, const char *message)
{
    if (db.isValid())
        return db;
    Baza *baza = Baza::instance();
    if (QThread::currentThread() != baza->thread()) {
        qCritical() << message << db << QThread::currentThread();
        return baza->database();
    }
    // Before the first connection there is nothing to open again.
    if (!QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)))
        return db;
    return baza->database();
}

} // namespace

QSqlQuery sqlQuery(const QString &text, const QSqlDatabase &db)
{
    return QSqlQuery(text, connectionFor(db, "Invalid Database Connection 1 "));
}

QSqlQuery sqlQuery(const QSqlDatabase &db)
{
    return QSqlQuery(connectionFor(db, "Invalid Database Connection 2 "));
}

bool execQuery(QSqlQuery &query)
{
    if (query.exec())
        return true;
    // A kept statement the server lost with a restart is prepared again and
    // run once more, so the caller's transaction attempt goes on.
    if (StatementCache::preparedAgain(query) && query.exec())
        return true;
    SqlTransaction::noteFailure(query);
    return false;
}
