/*
 * Builds a record of each transaction from the callbacks SQLite makes while statements run. The
 * start event of a BEGIN opens a record, later start events count into it, and the profile event
 * of its COMMIT or ROLLBACK closes it with the times and pages. The WAL hook comes after that, so
 * a checkpoint's time is added to a record already closed. The flag for an open transaction
 * decides where a statement is counted, and attach() has to come before any of it.
 */
#include "SaleTrace.h"

#include <sqlite3.h>

#include <chrono>
#include <cstring>

namespace {
// SQLite's own WAL hook checkpoints at this many pages.
const int checkpointPages = 1000;

// A null text matches nothing. The comparison is case-sensitive, so only upper-case keywords open
// and close a record.
bool startsWith(const char *text, const char *prefix)
{
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}
}

qint64 SaleTrace::now()
{
    // The steady clock never steps back; its value means something only as a difference from
    // another one.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool SaleTrace::attach(sqlite3 *connection)
{
    if (!connection)
        return false;
    m_connection = connection;
    // SQLite keeps the bare pointer to this object, so the object has to stay in place until
    // detach() or the connection's end.
    sqlite3_commit_hook(connection, onCommit, this);
    sqlite3_trace_v2(connection, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, onTrace, this);
    // This pushes out SQLite's automatic checkpoint, which lives in the same hook, so onWal() has
    // to checkpoint itself.
    sqlite3_wal_hook(connection, onWal, this);
    reset();
    return true;
}

void SaleTrace::detach()
{
    if (!m_connection)
        return;
    sqlite3_commit_hook(m_connection, nullptr, nullptr);
    sqlite3_trace_v2(m_connection, 0, nullptr, nullptr);
    // Back to SQLite's own hook.
    sqlite3_wal_autocheckpoint(m_connection, checkpointPages);
    m_connection = nullptr;
}

void SaleTrace::reset()
{
    m_commits = 0;
    m_transactions.clear();
    // Must fall together with the list: onTrace() takes the last record whenever this is set, and
    // an empty list has none.
    m_inTransaction = false;
    m_outsideStatements = 0;
    m_outsideNs = 0;
    m_checkpoints = 0;
}

int SaleTrace::onCommit(void *self)
{
    ++static_cast<SaleTrace *>(self)->m_commits;
    // Zero lets the commit go on; any other value would turn it into a rollback.
    return 0;
}

int SaleTrace::onTrace(unsigned event, void *self, void *statement, void *detail)
{
    auto *trace = static_cast<SaleTrace *>(self);
    const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
    if (event == SQLITE_TRACE_STMT) {
        if (startsWith(sql, "BEGIN")) {
            int written = 0;
            int highest = 0;
            // Read only for its last argument, which sets the counter back to zero, so that the
            // reading at the COMMIT covers this transaction alone.
            sqlite3_db_status(trace->m_connection, SQLITE_DBSTATUS_CACHE_WRITE, &written, &highest, 1);
            Transaction transaction;
            transaction.beginNs = now();
            trace->m_transactions.push_back(transaction);
            trace->m_inTransaction = true;
        } else if (trace->m_inTransaction) {
            if (!startsWith(sql, "COMMIT") && !startsWith(sql, "ROLLBACK")) {
                ++trace->m_transactions.back().statements;
                if (trace->m_keep && sql)
                    trace->m_transactions.back().sql.emplace_back(sql);
            }
        } else {
            ++trace->m_outsideStatements;
        }
        return 0;
    }
    // For a profile event the detail points to the statement's run time in nanoseconds.
    const qint64 took = *static_cast<const qint64 *>(detail);
    const bool commit = startsWith(sql, "COMMIT");
    if (trace->m_inTransaction && (commit || startsWith(sql, "ROLLBACK"))) {
        Transaction &transaction = trace->m_transactions.back();
        transaction.endNs = now();
        transaction.commitNs = commit ? took : 0;
        transaction.committed = commit;
        // What the pager wrote for it: the pages appended to the log.
        int written = 0;
        int highest = 0;
        // Reading resets the counter again. A rollback is recorded with 0 pages, whatever the
        // pager wrote.
        if (sqlite3_db_status(trace->m_connection, SQLITE_DBSTATUS_CACHE_WRITE, &written, &highest, 1) == SQLITE_OK)
            transaction.pages = commit ? written : 0;
        trace->m_inTransaction = false;
    } else if (!trace->m_inTransaction && !startsWith(sql, "BEGIN")) {
        trace->m_outsideNs += took;
    }
    return 0;
}

int SaleTrace::onWal(void *self, sqlite3 *connection, const char *name, int pages)
{
    auto *trace = static_cast<SaleTrace *>(self);
    Transaction *last = trace->m_transactions.empty() ? nullptr : &trace->m_transactions.back();
    if (pages >= checkpointPages) {
        // What SQLite's own hook does; its time belongs to the commit that
        // caused it.
        const qint64 start = now();
        sqlite3_wal_checkpoint(connection, name);
        ++trace->m_checkpoints;
        if (last && last->committed) {
            last->commitNs += now() - start;
            last->endNs = now();
        }
    }
    // Any other code would come back as an error of the statement that committed.
    return SQLITE_OK;
}
