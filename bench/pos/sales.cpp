// Completes N sales (five lines, one cash payment) through the
// point-of-sale core with a fiscalizer that answers at once, on SQLite on
// disk with synchronous FULL: sales per second and commits per sale beside
// the floor of the same run (the same documents numbered and saved in one
// transaction by the document alone: the least a stored, numbered sale
// costs), first on an empty database, then after a year of history has
// been stored. Targets: at least 400 sales/s, at most 2 commits per sale.
//
//   bench_pos_sales [sales] [history] [folder]
//   defaults: 1000 sales, 200000 stored documents, a temporary folder
// Every commit waits for the disk: the folder must be on a disk (not on a
// memory file system such as /dev/shm) for the target to mean anything.
#include "Baza.h"
#include "Document.h"
#include "PosCore.h"
#include "Record.h"
#include "SalesSetup.h"
#include "SqlTransaction.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

int commits = 0;

int countCommit(void *)
{
    ++commits;
    return 0;
}

// Counts every commit SQLite makes on the program's connection.
bool hookCommits()
{
    const QVariant handle = Baza::instance()->database().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.data());
    sqlite3_commit_hook(connection, countCommit, nullptr);
    return true;
}

struct Run
{
    double rate = 0;
    double commitsPerSale = 0;
    int done = 0;
};

// The floor: each sale numbered and saved in one transaction.
Run floorRun(int sales)
{
    Run r;
    QSqlDatabase db = Baza::instance()->database();
    commits = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < sales; ++i) {
        std::unique_ptr<Document> sale(SalesSetup::sale());
        sale->setCompanyId(1);
        sale->setSupplierId(1);
        sale->setStatus(QStringLiteral("ok"));
        SqlTransaction transaction(db);
        const bool stored = sale->generateNumberInTransaction(db) && sale->number() > 0
                            && sale->dbSaveInTransaction() && transaction.commit();
        sale->endSave(stored);
        r.done += stored ? 1 : 0;
    }
    r.rate = r.done * 1000.0 / qMax<qint64>(1, timer.elapsed());
    r.commitsPerSale = double(commits) / qMax(1, r.done);
    return r;
}

Run salesRun(PosCore &core, int sales)
{
    Run r;
    commits = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < sales; ++i) {
        std::unique_ptr<Document> sale(SalesSetup::sale());
        if (core.completeDocument(sale.get()))
            ++r.done;
    }
    r.rate = r.done * 1000.0 / qMax<qint64>(1, timer.elapsed());
    r.commitsPerSale = double(commits) / qMax(1, r.done);
    return r;
}

// A year of earlier sales of the same type, numbered from 1.
bool storeHistory(int documents)
{
    const int year = QDate::currentDate().year() - 1;
    QSqlQuery query(Baza::instance()->database());
    if (query.exec(QStringLiteral("INSERT INTO document (type_id, type, status, number, code, issue_date, supplier_id, "
                                  "company_id, shift_id) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
                                  "n WHERE i < %1) SELECT 1, 'invoice', 'ok', i, 'P01.1.%2.' || i, "
                                  "date('%2-01-01', '+' || (i % 365) || ' days') || ' 10:00:00', 1, 1, 1 FROM n")
                       .arg(documents)
                       .arg(year)))
        return true;
    std::fprintf(stderr, "history: %s\n", qPrintable(query.lastError().text()));
    return false;
}

bool report(const char *label, const Run &floor, const Run &sales, int wanted)
{
    const bool met = sales.rate >= 400 && sales.commitsPerSale <= 2.0;
    std::printf("%s\n  sales/s: %.1f   floor (numbered save alone): %.1f/s (%.2fx of floor)\n"
                "  commits per sale: %.2f   floor: %.2f\n"
                "  target: >= 400 sales/s and <= 2 commits per sale: %s\n",
                label, sales.rate, floor.rate, floor.rate > 0 ? sales.rate / floor.rate : 0.0, sales.commitsPerSale,
                floor.commitsPerSale, met ? "met" : "NOT met");
    return sales.done == wanted && floor.done == wanted;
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
    if (!hookCommits()) {
        std::fprintf(stderr, "no SQLite handle to count commits on\n");
        return 1;
    }
    SalesSetup::loadModels();
    InstantFiscalizer fiscalizer;
    PosCore core;

    bool ok = report(qPrintable(QStringLiteral("%1 sales on an empty database").arg(sales)), floorRun(sales),
                     salesRun(core, sales), sales);
    if (history > 0) {
        QElapsedTimer filling;
        filling.start();
        if (!storeHistory(history))
            return 1;
        std::printf("(%d documents of last year stored in %lld ms)\n", history,
                    static_cast<long long>(filling.elapsed()));
        ok = report(qPrintable(QStringLiteral("%1 sales after %2 stored documents").arg(sales).arg(history)),
                    floorRun(sales), salesRun(core, sales), sales)
             && ok;
    }
    return ok ? 0 : 1;
}
