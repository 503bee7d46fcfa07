#include "SqlTransaction.h"

#include "Baza.h"
#include "SqlQuery.h"
#include "SqliteClient.h"

#include <QDebug>
#include <QHash>
#include <QList>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

namespace {

// Open transactions by connection name; connections belong to one thread.
thread_local QHash<QString, int> t_open;
// The same, as objects: a failed query finds its transaction through the
// driver they share (a query does not know its connection's name).
thread_local QList<SqlTransaction *> t_active;

// MariaDB's ER_LOCK_WAIT_TIMEOUT and ER_LOCK_DEADLOCK.
const int errorLockWaitTimeout = 1205;
const int errorLockDeadlock = 1213;
// SQLite's SQLITE_BUSY and SQLITE_LOCKED (primary codes).
const int sqliteBusy = 5;
const int sqliteLocked = 6;

} // namespace

SqlTransaction::SqlTransaction(const QSqlDatabase &db)
    : m_db(db)
{
    if (m_db.driverName() == QLatin1String("QSQLITE")) {
        QSqlQuery begin = sqlQuery(m_db);
        m_active = begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!m_active)
            refusedBegin(begin.lastError());
    } else {
        m_active = m_db.transaction();
        if (!m_active)
            m_error = m_db.lastError().text();
    }
    if (m_active) {
        ++t_open[m_db.connectionName()];
        t_active.append(this);
    }
}

SqlTransaction::~SqlTransaction()
{
    if (m_active)
        rollback();
}

void SqlTransaction::refusedBegin(const QSqlError &error)
{
    m_error = error.text();
    // An extended code (SQLITE_BUSY_SNAPSHOT) carries the primary one in its
    // low byte.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    m_lockedOut = code == sqliteBusy || code == sqliteLocked;
    if (!m_lockedOut)
        return;
    // A statement of our own left reading holds the snapshot that another
    // connection's commit outdated; it is named, so that it can be found.
    const QStringList reading = SqliteClient::activeStatements(m_db);
    if (!reading.isEmpty())
        qCritical().noquote() << "SQLite: transakcija nije započeta, naredbe ove konekcije su ostale aktivne:"
                              << reading.join(QStringLiteral(" | "));
    // Nothing of a refused begin may stay open on the connection: the next
    // save begins afresh once the other side lets go.
    if (!isOpenOn(m_db.connectionName()) && SqliteClient::inTransaction(m_db) && !m_db.rollback())
        qWarning() << "Rollback nakon odbijenog BEGIN nije uspio" << m_db.lastError().text();
}

bool SqlTransaction::isOpenOn(const QString &connectionName)
{
    return t_open.value(connectionName) > 0;
}

bool SqlTransaction::isLockConflict(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt();
    return code == errorLockDeadlock || code == errorLockWaitTimeout;
}

bool SqlTransaction::retryingLocks(const std::function<bool(const QSqlDatabase &, SqlTransaction &)> &attempt,
                                   const std::function<void(int)> &retrying)
{
    for (int n = 1;; ++n) {
        SqlTransaction transaction(Baza::instance()->database());
        // Taken back whole by the server for another transaction's lock:
        // nothing of it is stored, and it runs again from the start.
        const bool done = attempt(transaction.m_db, transaction);
        if (done || !transaction.lockConflict() || n == lockAttempts)
            return done;
        transaction.rollback();
        retrying(n);
        QThread::msleep(unsigned(20 * n));
    }
}

void SqlTransaction::noteFailure(const QSqlQuery &query)
{
    if (t_active.isEmpty() || !isLockConflict(query.lastError()))
        return;
    for (SqlTransaction *transaction : qAsConst(t_active)) {
        if (transaction->m_db.driver() == query.driver()) {
            transaction->m_lockConflict = true;
            transaction->m_lockError = query.lastError().text();
        }
    }
}

void SqlTransaction::end()
{
    m_active = false;
    t_active.removeOne(this);
    const auto open = t_open.find(m_db.connectionName());
    if (open != t_open.end() && --open.value() <= 0)
        t_open.erase(open);
}

bool SqlTransaction::commit()
{
    if (!m_active) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("transakcija nije započeta");
        return false;
    }
    end();
    if (m_db.commit())
        return true;
    m_error = m_db.lastError().text();
    if (isLockConflict(m_db.lastError())) {
        m_lockConflict = true;
        m_lockError = m_error;
    }
    // A commit the server refused leaves the transaction open on SQLite;
    // on MySQL a lost connection has ended it already.
    if (!m_db.rollback() && m_db.driverName() == QLatin1String("QSQLITE"))
        qWarning() << "Rollback nakon neuspjelog commit-a nije uspio" << m_db.lastError().text();
    return false;
}

void SqlTransaction::rollback()
{
    if (!m_active)
        return;
    end();
    if (!m_db.rollback())
        qWarning() << "Greska poziva Rollback operacije " << m_db.lastError().text();
}
