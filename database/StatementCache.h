#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <memory>

class QSqlQuery;

// Statements prepared once per thread's connection and text. SQLite
// prepares in this process, and an insert into a table with many columns
// and indexes (a document has seventeen) costs more to prepare than to run,
// while a till writes the same shapes sale after sale; on MariaDB every
// prepare is one more round trip to the server. A statement whose
// connection was closed (SQLite then finalizes it), dropped, or lost and
// opened again under the same handle (by the program, or by a client that
// reconnects by itself) is prepared again, and so is one whose last run
// failed. Other engines get a statement of their own every time.
class StatementCache
{
public:
    // The statement for `text` on `db`, prepared; ok tells whether the
    // prepare succeeded (the reason is in the query's lastError()). One
    // that is still held elsewhere on this thread is not handed out twice:
    // the caller gets one of its own then. A cached SELECT is read to its
    // end or finished by the caller, so that it holds no snapshot.
    static std::shared_ptr<QSqlQuery> prepared(const QSqlDatabase &db, const QString &text, bool *ok);
    // The statement prepared, bound to `values` in order and run; null,
    // with the reason in error, when preparing or running it failed.
    static std::shared_ptr<QSqlQuery> executed(const QSqlDatabase &db, const QString &text,
                                               const QVariantList &values, QString *error);
    // After a failed run: whether the failure was a MariaDB server that no
    // longer knows the statement (the client opened the connection again
    // under it, between the check above and the run, and sent the old
    // statement id to the new server). Then the query is prepared again on
    // the connection as it is now, with the same values bound, and true
    // tells the caller to run it once more. Nothing of a transaction is lost
    // that way: the client never opens a connection again inside one.
    static bool preparedAgain(QSqlQuery &query);
};
