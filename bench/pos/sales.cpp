// Completes N sales (five lines, one cash payment) through the
// point-of-sale core with a fiscalizer that answers at once, on SQLite on
// disk with synchronous FULL: sales per second and commits per sale beside
// two floors of the same run: the same documents numbered and saved in one
// transaction by the document alone (the least a stored, numbered sale
// costs), and bare durable commits in another file of the same folder
// (what the disk allows: a sale that needs two durable commits, one before
// the fiscalizer is asked and one after, cannot beat half the rate of the
// smallest one, nor the rate of two commits that write as many pages as
// the sale's two do).
// A breakdown says where a sale's time goes: the first transaction, the
// fiscalizer stand-in, the second transaction and everything between them
// in memory, with the commit's own wait, the statements and the pages
// written to the log. First on an empty database, then after a year of
// history has been stored. Targets: at least 400 sales/s, at most 2 commits
// per sale. The first sale of a document type in a year makes its counter row
// first, in a commit of its own (once in a database's life); that commit is
// printed apart and not counted as the sale's.
//
//   bench_pos_sales [sales] [history] [folder]
//   defaults: 1000 sales, 200000 stored documents, a temporary folder
//   BENCH_KEEP=1 keeps the folder; BENCH_STATEMENTS=1 first prints the
//   statements of one sale's transactions.
// Every commit waits for the disk: the folder must be on a disk (not on a
// memory file system such as /dev/shm) for the target to mean anything.
// The three kinds run in alternating rounds, so that a change of load on a
// shared machine falls on all of them alike.
#include "Baza.h"
#include "Document.h"
#include "PosCore.h"
#include "Record.h"
#include "SalesSetup.h"
#include "SaleTrace.h"
#include "SqlTransaction.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

SaleTrace trace;

// Times the stand-in: what the till waits for the fiscal device.
class TimedFiscalizer : public InstantFiscalizer
{
public:
    void fiscalize(Document *document) override
    {
        const qint64 start = SaleTrace::now();
        InstantFiscalizer::fiscalize(document);
        spentNs += SaleTrace::now() - start;
    }
    qint64 spentNs = 0;
};

// Sums over the sales (or documents) of one kind.
struct Run
{
    int done = 0;
    qint64 ns = 0;
    int commits = 0;
    // By the transaction's place in the sale (first, second).
    qint64 txNs[2] = {0, 0};
    qint64 commitNs[2] = {0, 0};
    int statements[2] = {0, 0};
    int pages[2] = {0, 0};
    int transactions[2] = {0, 0};
    qint64 fiscalNs = 0;
    qint64 outsideNs = 0;
    int outsideStatements = 0;
    int checkpoints = 0;
    // Counter rows of a document type and year made during the run: each
    // costs one commit of its own, once in a database's life, before the
    // first sale of its type in the year.
    int countersMade = 0;

    double rate() const { return ns > 0 ? done * 1e9 / ns : 0; }
    double perDone(double value) const { return done > 0 ? value / done : 0; }
    double ms(qint64 value) const { return perDone(value / 1e6); }

    // Takes what the trace saw for one sale.
    void take(qint64 took)
    {
        ns += took;
        commits += trace.commits();
        const auto &seen = trace.transactions();
        for (size_t i = 0; i < seen.size(); ++i) {
            const int at = i == 0 ? 0 : 1;
            txNs[at] += seen[i].endNs - seen[i].beginNs;
            commitNs[at] += seen[i].commitNs;
            statements[at] += seen[i].statements;
            pages[at] += seen[i].pages;
            ++transactions[at];
        }
        outsideNs += trace.outsideNs();
        outsideStatements += trace.outsideStatements();
        checkpoints += trace.checkpoints();
        trace.reset();
    }
};

// The floor: each sale numbered and saved in one transaction.
void floorRound(int sales, Run &r)
{
    QSqlDatabase db = Baza::instance()->database();
    for (int i = 0; i < sales; ++i) {
        std::unique_ptr<Document> sale(SalesSetup::sale());
        sale->setCompanyId(1);
        sale->setSupplierId(1);
        sale->setStatus(QStringLiteral("ok"));
        trace.reset();
        const qint64 start = SaleTrace::now();
        SqlTransaction transaction(db);
        const bool stored = sale->generateNumberInTransaction(db) && sale->number() > 0
                            && sale->dbSaveInTransaction() && transaction.commit();
        sale->endSave(stored);
        const qint64 took = SaleTrace::now() - start;
        if (stored) {
            ++r.done;
            r.take(took);
        }
    }
}

void salesRound(PosCore &core, TimedFiscalizer &fiscalizer, int sales, Run &r)
{
    for (int i = 0; i < sales; ++i) {
        std::unique_ptr<Document> sale(SalesSetup::sale());
        trace.reset();
        fiscalizer.spentNs = 0;
        const qint64 start = SaleTrace::now();
        const bool completed = core.completeDocument(sale.get());
        const qint64 took = SaleTrace::now() - start;
        if (completed) {
            ++r.done;
            r.fiscalNs += fiscalizer.spentNs;
            r.take(took);
        }
    }
}

// The platform floor: one small row per durable commit, in a file of its
// own beside the sales' database, on a connection of its own with the
// same settings (write-ahead log, synchronous FULL).
class BareCommits
{
public:
    bool open(const QString &path)
    {
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK)
            return false;
        if (sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; "
                               "CREATE TABLE bare (id INTEGER PRIMARY KEY, note BLOB)",
                         nullptr, nullptr, nullptr)
            != SQLITE_OK)
            return false;
        // One row per size, written over: the file stops growing, as the
        // sales' own pages are mostly pages of the tables and indexes
        // written again.
        return sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO bare (id, note) VALUES (?, zeroblob(?))", -1,
                                  &m_insert, nullptr)
               == SQLITE_OK;
    }
    ~BareCommits()
    {
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }
    // pages: about as many pages as the commit writes (a row that fills
    // them), 1 for the smallest durable commit.
    void round(int commits, int pages, Run &r)
    {
        for (int i = 0; i < commits; ++i) {
            const qint64 start = SaleTrace::now();
            sqlite3_bind_int(m_insert, 1, pages);
            sqlite3_bind_int(m_insert, 2, pages > 1 ? (pages - 1) * 4000 : 16);
            const bool stored = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK
                                && sqlite3_step(m_insert) == SQLITE_DONE
                                && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
            sqlite3_reset(m_insert);
            if (stored) {
                ++r.done;
                r.ns += SaleTrace::now() - start;
            }
        }
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
};

// A year of earlier sales of the same type, numbered from 1.
bool storeHistory(int documents)
{
    const int year = QDate::currentDate().year() - 1;
    QSqlQuery query(Baza::instance()->database());
    if (query.exec(QStringLiteral("INSERT INTO document (type_id, type, status, number, code, issue_date, supplier_id, "
                                  "company_id, shift_id) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
                                  "n WHERE i < %1) SELECT 1, 'invoice', 'ok', i, 'P01.1.%2.' || i, "
                                  "date('%2-01-01', '+' || (i % 365) || ' days') || 'T10:00:00Z', 1, 1, 1 FROM n")
                       .arg(documents)
                       .arg(year)))
        return true;
    std::fprintf(stderr, "history: %s\n", qPrintable(query.lastError().text()));
    return false;
}

void printTransaction(const char *label, const Run &r, int at)
{
    const int n = qMax(1, r.transactions[at]);
    std::printf("    %-22s %6.3f ms  (its COMMIT %6.3f ms; %4.1f statements, %4.1f pages to the log)\n", label,
                r.ms(r.txNs[at]), r.ms(r.commitNs[at]), double(r.statements[at]) / n, double(r.pages[at]) / n);
}

bool report(const char *label, const Run &sales, const Run &floor, const Run &bare, const Run &sized, int wanted)
{
    const double bareMs = bare.ms(bare.ns);
    const double bound = bareMs > 0 ? 1000.0 / (2 * bareMs) : 0;
    const double sizedMs = sized.ms(sized.ns);
    const double sizedBound = sizedMs > 0 ? 1000.0 / sizedMs : 0;
    const int n0 = qMax(1, sales.transactions[0]);
    const int n1 = qMax(1, sales.transactions[1]);
    const double perSale = sales.perDone(sales.commits - sales.countersMade);
    const bool met = sales.rate() >= 400 && perSale <= 2.0;
    std::printf("%s\n  sales/s: %.1f   floor (numbered save alone): %.1f/s (%.2fx of floor)\n"
                "  bare durable one-row commit: %.3f ms (%.0f/s); 2 x bare commit bounds a 2-commit sale at %.0f "
                "sales/s (%.2fx of bound)\n"
                "  two bare commits of the sale's sizes (%.0f + %.0f pages): %.3f ms, bound %.0f sales/s (%.2fx)\n"
                "  commits per sale: %.3f   floor: %.3f   (%d commit(s) made a year's counter row)\n"
                "  target: >= 400 sales/s and <= 2 commits per sale: %s\n",
                label, sales.rate(), floor.rate(), floor.rate() > 0 ? sales.rate() / floor.rate() : 0.0, bareMs,
                bare.rate(), bound, bound > 0 ? sales.rate() / bound : 0.0, double(sales.pages[0]) / n0,
                double(sales.pages[1]) / n1, sizedMs, sizedBound, sizedBound > 0 ? sales.rate() / sizedBound : 0.0,
                perSale, floor.perDone(floor.commits), sales.countersMade, met ? "met" : "NOT met");
    const qint64 between = sales.ns - sales.txNs[0] - sales.txNs[1] - sales.fiscalNs;
    std::printf("  a sale, %.3f ms on average:\n", sales.ms(sales.ns));
    printTransaction("first transaction", sales, 0);
    std::printf("    %-22s %6.3f ms\n", "fiscalizer stand-in", sales.ms(sales.fiscalNs));
    printTransaction("second transaction", sales, 1);
    std::printf("    %-22s %6.3f ms  (of it %.3f ms in %.1f reads outside the transactions)\n",
                "everything else", sales.ms(between), sales.ms(sales.outsideNs),
                sales.perDone(sales.outsideStatements));
    std::printf("  the floor's document, %.3f ms on average:\n", floor.ms(floor.ns));
    printTransaction("its transaction", floor, 0);
    std::printf("  log checkpoints: %d during the sales, %d during the floor\n", sales.checkpoints,
                floor.checkpoints);
    return sales.done == wanted && floor.done == wanted && bare.done == wanted;
}

int counterRows()
{
    QSqlQuery query(Baza::instance()->database());
    return query.exec(QStringLiteral("SELECT COUNT(*) FROM document_number")) && query.next() ? query.value(0).toInt() : 0;
}

// Sales, floor documents and bare commits in alternating rounds.
bool measure(const char *label, PosCore &core, TimedFiscalizer &fiscalizer, BareCommits &bare, int sales)
{
    Run salesRun;
    Run floorRun;
    Run bareRun;
    // Pairs of bare commits as large as the sale's two, sized by what the
    // sales of the round before wrote.
    Run sizedRun;
    const int round = qMax(1, qMin(100, sales / 10));
    for (int done = 0; done < sales; done += round) {
        const int n = qMin(round, sales - done);
        const int counters = counterRows();
        salesRound(core, fiscalizer, n, salesRun);
        salesRun.countersMade += counterRows() - counters;
        floorRound(n, floorRun);
        bare.round(n, 1, bareRun);
        Run first;
        Run second;
        bare.round(n, salesRun.pages[0] / qMax(1, salesRun.transactions[0]), first);
        bare.round(n, salesRun.pages[1] / qMax(1, salesRun.transactions[1]), second);
        sizedRun.done += qMin(first.done, second.done);
        sizedRun.ns += first.ns + second.ns;
    }
    return report(label, salesRun, floorRun, bareRun, sizedRun, sales);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false\n*.critical=false"));
    const int sales = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    const int history = argc > 2 ? QByteArray(argv[2]).toInt() : 200000;
    const QString base = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QDir::tempPath();
    QTemporaryDir dir(base + QStringLiteral("/bench_pos_sales"));
    // To look at the database afterwards (its pages, its plans).
    if (qEnvironmentVariableIsSet("BENCH_KEEP"))
        dir.setAutoRemove(false);
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = dir.filePath(QStringLiteral("sales.db"));
    if (!Baza::instance()->database().isOpen()) {
        std::fprintf(stderr, "database not opened\n");
        return 1;
    }
    QSqlQuery pragma(Baza::instance()->database());
    pragma.exec(QStringLiteral("PRAGMA journal_mode"));
    const QString journal = pragma.next() ? pragma.value(0).toString() : QString();
    pragma.exec(QStringLiteral("PRAGMA synchronous"));
    const QString synchronous = pragma.next() ? pragma.value(0).toString() : QString();
    std::printf("SQLite in %s: journal_mode %s, synchronous %s (2 = FULL)\n", qPrintable(dir.path()),
                qPrintable(journal), qPrintable(synchronous));
    Record::loadSchema();
    QString error;
    if (!SalesSetup::seed(&error)) {
        std::fprintf(stderr, "seed: %s\n", qPrintable(error));
        return 1;
    }
    const QVariant handle = Baza::instance()->database().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0
        || !trace.attach(*static_cast<sqlite3 *const *>(handle.data()))) {
        std::fprintf(stderr, "no SQLite handle to watch\n");
        return 1;
    }
    BareCommits bare;
    if (!bare.open(dir.filePath(QStringLiteral("bare.db")))) {
        std::fprintf(stderr, "bare commit database not opened\n");
        return 1;
    }
    SalesSetup::loadModels();
    TimedFiscalizer fiscalizer;
    PosCore core;

    if (qEnvironmentVariableIsSet("BENCH_STATEMENTS")) {
        // One sale's statements, transaction by transaction.
        std::unique_ptr<Document> sale(SalesSetup::sale());
        trace.keepStatements(true);
        trace.reset();
        core.completeDocument(sale.get());
        int at = 0;
        for (const SaleTrace::Transaction &transaction : trace.transactions()) {
            std::printf("transaction %d of a sale:\n", ++at);
            for (const std::string &sql : transaction.sql)
                std::printf("  %s\n", sql.c_str());
        }
        trace.keepStatements(false);
        trace.reset();
    }
    bool ok = measure(qPrintable(QStringLiteral("%1 sales on an empty database").arg(sales)), core, fiscalizer,
                      bare, sales);
    if (history > 0) {
        QElapsedTimer filling;
        filling.start();
        if (!storeHistory(history))
            return 1;
        std::printf("(%d documents of last year stored in %lld ms)\n", history,
                    static_cast<long long>(filling.elapsed()));
        ok = measure(qPrintable(QStringLiteral("%1 sales after %2 stored documents").arg(sales).arg(history)), core,
                     fiscalizer, bare, sales)
             && ok;
    }
    trace.detach();
    return ok ? 0 : 1;
}
