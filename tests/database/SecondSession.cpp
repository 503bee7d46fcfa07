/*
 * Keeps a named Qt connection to the test server beside Baza's, and uses it to run statements, end
 * other connections and watch what they are doing. The object stores only the connection's name,
 * and each use looks the handle up again. Waiting is done by polling the server's own lists of
 * processes and transactions, with a short sleep between queries.
 */
#include "SecondSession.h"

#include "TestEnv.h"

#include <QAtomicInt>
#include <QDebug>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

namespace {
// Numbers the connections, as adding one under a name already in use would replace the earlier
// connection.
QAtomicInt sessions;
}

SecondSession::SecondSession(const QString &database)
    : m_name(QStringLiteral("second-session-%1").arg(sessions.fetchAndAddOrdered(1)))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
    db.setHostName(TestEnv::mysqlHost());
    db.setPort(TestEnv::mysqlPort());
    db.setUserName(TestEnv::mysqlUser());
    db.setPassword(TestEnv::mysqlPassword());
    db.setDatabaseName(database);
    // A failed open only logs a warning, so callers check isOpen() before relying on the session.
    if (!db.open())
        qWarning() << "second session:" << db.lastError().text();
}

SecondSession::~SecondSession()
{
    {
        // This handle must be gone before removeDatabase(), hence the inner block.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool SecondSession::isOpen() const
{
    return db().isOpen();
}

QSqlDatabase SecondSession::db() const
{
    // With false a lost or closed connection is not opened again behind the caller's back.
    return QSqlDatabase::database(m_name, false);
}

bool SecondSession::exec(const QString &statement)
{
    QSqlQuery query(db());
    if (query.exec(statement))
        return true;
    qWarning() << "second session:" << statement << query.lastError().text();
    return false;
}

bool SecondSession::killConnection(qint64 id)
{
    if (!exec(QStringLiteral("KILL CONNECTION %1").arg(id)))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        QSqlQuery query(db());
        // A count of 0 means the server no longer lists the connection. A query that fails counts
        // as not gone yet and is repeated until 10 seconds have passed.
        if (query.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1").arg(id))
            && query.next() && query.value(0).toInt() == 0)
            return true;
        QThread::msleep(20);
    }
    return false;
}

qint64 SecondSession::waitForStatement(const QString &pattern, const QString &state, int timeoutMs)
{
    // This session is left out because its own polling query stands in the same list. Idle
    // connections have a NULL statement text, which LIKE does not match.
    return pollForId(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST"
                                    " WHERE ID <> CONNECTION_ID() AND INFO LIKE ? AND STATE LIKE ?"),
                     {pattern, state}, timeoutMs);
}

qint64 SecondSession::waitForLockWait(const QString &pattern, int timeoutMs)
{
    return pollForId(QStringLiteral("SELECT trx_mysql_thread_id FROM information_schema.INNODB_TRX"
                                    " WHERE trx_mysql_thread_id <> CONNECTION_ID() AND trx_state = 'LOCK WAIT'"
                                    " AND trx_query LIKE ?"),
                     {pattern}, timeoutMs);
}

qint64 SecondSession::pollForId(const QString &select, const QVariantList &binds, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    // A timeout of 0 returns 0 without asking the server once.
    while (waited.elapsed() < timeoutMs) {
        QSqlQuery query(db());
        query.prepare(select);
        for (const QVariant &bind : binds)
            query.addBindValue(bind);
        // A failed query is treated like an empty result and tried again, so an error shows only
        // as the 0 at the end.
        if (query.exec() && query.next())
            return query.value(0).toLongLong();
        QThread::msleep(20);
    }
    return 0;
}

qint64 SecondSession::connectionId(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    // Failure gives -1 here, unlike the 0 that the waiting methods return.
    return query.exec(QStringLiteral("SELECT CONNECTION_ID()")) && query.next() ? query.value(0).toLongLong() : -1;
}
