#include "SqlQuery.h"

#include "Baza.h"
#include "StatementCache.h"

#include <QDebug>
#include <QThread>

namespace {

// A worker thread without a connection of its own must not fall back to the
// main thread's default connection: it gets its own from Baza instead.
QSqlDatabase connectionFor(const QSqlDatabase &db, const char *message)
{
    if (db.isValid())
        return db;
    Baza *baza = Baza::instance();
    if (QThread::currentThread() == baza->thread())
        return db; // the query falls back to the default connection itself
    qCritical() << message << db << QThread::currentThread();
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
    return StatementCache::preparedAgain(query) && query.exec();
}
