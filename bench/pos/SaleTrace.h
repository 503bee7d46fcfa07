#pragma once

#include <QtGlobal>

#include <string>
#include <vector>

struct sqlite3;

// Watches what SQLite does on one connection while a sale is completed:
// each transaction from its BEGIN to the end of its COMMIT (and how much of
// that the COMMIT itself took: the wait for the disk), the statements run
// inside and outside transactions, and the pages each commit wrote to the
// write-ahead log. It takes over the connection's commit, trace and WAL
// hooks; the WAL hook checkpoints as SQLite's own does (at 1000 pages), so
// the database behaves as without it.
class SaleTrace
{
public:
    struct Transaction
    {
        qint64 beginNs = 0; // BEGIN started
        qint64 endNs = 0; // COMMIT (or ROLLBACK) finished
        qint64 commitNs = 0; // the COMMIT statement alone
        int statements = 0; // BEGIN and COMMIT left out
        int pages = 0; // WAL frames the commit wrote
        bool committed = false;
        std::vector<std::string> sql; // kept only when asked for
    };

    // False when the connection is not SQLite's.
    bool attach(sqlite3 *connection);
    void detach();

    // Counts since the last reset.
    int commits() const { return m_commits; }
    const std::vector<Transaction> &transactions() const { return m_transactions; }
    int outsideStatements() const { return m_outsideStatements; }
    qint64 outsideNs() const { return m_outsideNs; }
    int checkpoints() const { return m_checkpoints; }
    void reset();
    // Keeps the text of each statement run inside a transaction.
    void keepStatements(bool keep) { m_keep = keep; }

    static qint64 now();

private:
    static int onCommit(void *self);
    static int onTrace(unsigned event, void *self, void *statement, void *detail);
    static int onWal(void *self, sqlite3 *connection, const char *name, int pages);

    sqlite3 *m_connection = nullptr;
    bool m_keep = false;
    int m_commits = 0;
    std::vector<Transaction> m_transactions;
    bool m_inTransaction = false;
    int m_outsideStatements = 0;
    qint64 m_outsideNs = 0;
    int m_checkpoints = 0;
};
