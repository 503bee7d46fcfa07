#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

class QSqlError;
class QSqlQuery;

// One transaction on a connection, begun when it is made and rolled back
// when it goes out of scope without a commit. On SQLite it takes the write
// lock as it begins (BEGIN IMMEDIATE): a save that reads before it writes
// then never finds its snapshot outdated by another connection's commit,
// which the busy time-out could not wait out.
//
// While it is open, Baza does not open its connection again when the
// server ends it: the statements still to come would run in a new session
// outside the transaction and stay there, while what went before is gone.
// They fail instead, until the transaction is ended.
//
// Tills that share a MariaDB database wait for each other's row locks. When
// the server breaks a deadlock by rolling this transaction back, or gives
// up waiting for a lock, the transaction is marked (lockConflict): the
// same work in a new transaction usually goes through, and callers whose
// work may be repeated run it again, up to lockAttempts times.
class SqlTransaction
{
public:
    explicit SqlTransaction(const QSqlDatabase &db);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    // Whether it began and has not ended yet.
    bool isActive() const { return m_active; }
    // False with the reason in error(): the commit failed or its answer was
    // lost, and whether the rows are stored is for the caller to find out.
    bool commit();
    void rollback();
    QString error() const { return m_error; }
    // It did not begin because another connection holds the SQLite file:
    // one that writes beyond the busy time-out, or one that committed while
    // a statement of this connection still held an older snapshot.
    bool lockedOut() const { return m_lockedOut; }

    // --- the server turned it back for a lock
    // Whether a statement of this transaction (or its commit) failed as a
    // deadlock's victim or after waiting too long for a lock.
    bool lockConflict() const { return m_lockConflict; }
    // The server's text of that conflict, for the line that tells of the
    // retry: a step's own failure ("Dokument nije numerisan") may not say.
    QString lockError() const { return m_lockError; }
    static bool isLockConflict(const QSqlError &error);
    // How often a caller runs such work, the first run included.
    static constexpr int lockAttempts = 5;
    // Runs `attempt` on the calling thread's connection in a transaction of
    // its own, and again (after a short pause, longer each time, so that the
    // transaction that won finishes first) while it fails and the server
    // took the transaction back for a lock; at most lockAttempts runs.
    // `attempt` answers whether it went through and commits itself;
    // `retrying` hears of each run that is repeated, for the caller's log.
    // The last run's answer.
    static bool retryingLocks(const std::function<bool(const QSqlDatabase &, SqlTransaction &)> &attempt,
                              const std::function<void(int attempt)> &retrying);
    // Told by execQuery of every failed statement: it marks the open
    // transactions of the query's connection when it was a lock conflict.
    static void noteFailure(const QSqlQuery &query);

    // Whether one is open on the calling thread's connection of that name.
    static bool isOpenOn(const QString &connectionName);

private:
    void end();
    void refusedBegin(const QSqlError &error);

    QSqlDatabase m_db;
    bool m_active = false;
    bool m_lockedOut = false;
    bool m_lockConflict = false;
    QString m_lockError;
    QString m_error;
};
