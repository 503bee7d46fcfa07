#pragma once

#include <QSqlDatabase>
#include <QString>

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

    // Whether one is open on the calling thread's connection of that name.
    static bool isOpenOn(const QString &connectionName);

private:
    void end();

    QSqlDatabase m_db;
    bool m_active = false;
    QString m_error;
};
