// Completes N sales (five lines, one cash payment) through the
// point-of-sale core with a fiscalizer that answers at once, on SQLite:
// sales per second beside the floor of the same run (the same documents
// numbered and saved by the document alone, without the core's checks,
// stock and period updates), and beside the target of 200 sales/s.
//
//   bench_pos_sales [sales] [folder]   default: 1000, a temporary folder
// Every commit of SQLite waits for the disk: a folder on a memory file
// system (/dev/shm) shows the cost of the code apart from the disk's.
#include "Baza.h"
#include "Document.h"
#include "PosCore.h"
#include "Record.h"
#include "SalesSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false\n*.critical=false"));
    const int sales = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;

    const QString base = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir dir(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench_pos_sales")
                                     : base + QStringLiteral("/bench_pos_sales"));
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = dir.filePath(QStringLiteral("sales.db"));
    if (!Baza::instance()->database().isOpen()) {
        std::fprintf(stderr, "database not opened\n");
        return 1;
    }
    Record::loadSchema();
    QString error;
    if (!SalesSetup::seed(&error)) {
        std::fprintf(stderr, "seed: %s\n", qPrintable(error));
        return 1;
    }
    SalesSetup::loadModels();
    InstantFiscalizer fiscalizer;
    PosCore core;

    // Floor: the same sales numbered and saved by the document alone.
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < sales; ++i) {
        std::unique_ptr<Document> sale(SalesSetup::sale());
        sale->setStatus(QStringLiteral("ok"));
        sale->generateNumber();
        sale->dbSave();
    }
    const double floorRate = sales * 1000.0 / qMax<qint64>(1, timer.elapsed());

    int completed = 0;
    timer.restart();
    for (int i = 0; i < sales; ++i) {
        std::unique_ptr<Document> sale(SalesSetup::sale());
        if (core.completeDocument(sale.get()))
            ++completed;
    }
    const qint64 ms = qMax<qint64>(1, timer.elapsed());
    const double rate = completed * 1000.0 / ms;
    std::printf("completed %d of %d sales in %lld ms\n", completed, sales, static_cast<long long>(ms));
    std::printf("sales/s: %.1f   floor (numbered save alone): %.1f/s (%.2fx of floor)   target: >= 200/s %s\n", rate,
                floorRate, rate / floorRate, rate >= 200 ? "met" : "NOT met");
    return completed == sales ? 0 : 1;
}
