// The lines of a growing document on SQLite: the cost of adding one line
// (merge into the line model, then the totals a document reads after each
// change) by the number of lines already there, printed beside its floor
// (building the same line alone) and beside what summing every line again
// would cost at that size. The cost per line must not grow with the line
// count.
//
//   bench_lines [lines]      default: 500
#include "Baza.h"
#include "Decimal.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "ItemModel.h"
#include "Record.h"
#include "TaxModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVector>

#include <cstdio>
#include <functional>

namespace {

bool fill(int items)
{
    QSqlDatabase db = Baza::instance()->database();
    db.transaction();
    QSqlQuery query(db);
    for (const char *tax : {"INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'A', 21, 0)",
                            "INSERT INTO tax (id, name, percent, tax_group) VALUES (2, 'B', 7, 1)",
                            "INSERT INTO tax (id, name, percent, tax_group) VALUES (3, 'C', 0, 2)"}) {
        if (!query.exec(QString::fromLatin1(tax)))
            return false;
    }
    query.prepare("INSERT INTO item (id, type_id, tax_id, code, name, price, measure) VALUES (?, 1, ?, ?, ?, ?, 'kom')");
    for (int id = 1; id <= items; ++id) {
        query.addBindValue(id);
        query.addBindValue(1 + id % 3);
        query.addBindValue(QStringLiteral("A-%1").arg(id));
        query.addBindValue(QStringLiteral("Artikal %1").arg(id));
        query.addBindValue(0.99 + (id % 97) * 1.37);
        if (!query.exec()) {
            std::fprintf(stderr, "item insert failed: %s\n", qPrintable(query.lastError().text()));
            return false;
        }
    }
    return db.commit();
}

// What a document reads of its lines after every change.
double readTotals(const DocumentItemModel &model)
{
    return model.total() + model.taxTotal() + model.taxBaseSum() + model.totalExempt() + model.discountTotal()
           + model.netValueTotal();
}

struct Run
{
    QVector<double> microsPerLine; // by line number
    double total = 0;
};

// Adds the lines one by one: merge, totals, then whatever the caller does
// after each line (a document saves itself there).
Run addLines(DocumentItemModel &model, const QVector<QPair<int, double>> &scans,
             const std::function<void(DocumentItemModel &)> &afterEach = {})
{
    Run run;
    run.microsPerLine.reserve(scans.size());
    QElapsedTimer timer;
    double sink = 0;
    for (const auto &scan : scans) {
        timer.start();
        auto *line = new DocumentItem;
        line->setItemId(scan.first);
        line->setQuantity(scan.second);
        if (!model.merge(line))
            delete line;
        sink += readTotals(model);
        if (afterEach)
            afterEach(model);
        run.microsPerLine.append(timer.nsecsElapsed() / 1e3);
    }
    run.total = model.total() + sink * 0;
    return run;
}

// The floor: building the same lines alone.
QVector<double> buildAlone(const QVector<QPair<int, double>> &scans)
{
    QVector<double> micros;
    QElapsedTimer timer;
    for (const auto &scan : scans) {
        timer.start();
        DocumentItem line;
        line.setItemId(scan.first);
        line.setQuantity(scan.second);
        micros.append(timer.nsecsElapsed() / 1e3);
    }
    return micros;
}

// What summing every line again costs at the model's present size.
double rescanMicros(const DocumentItemModel &model, double *sum)
{
    QElapsedTimer timer;
    timer.start();
    Decimal total;
    for (int row = 0; row < model.rowCount(); ++row)
        total += Decimal::fromDouble(model.at(row)->total());
    *sum = total.toDouble();
    return timer.nsecsElapsed() / 1e3;
}

double mean(const QVector<double> &values, int from, int to)
{
    double sum = 0;
    for (int i = from; i < to; ++i)
        sum += values.at(i);
    return to > from ? sum / (to - from) : 0;
}

// Per-line figures in tenths of the run: the first and the last tenth are
// what the target compares.
void printBuckets(const char *title, const QVector<double> &run, const QVector<double> &floor)
{
    const int n = run.size();
    const int bucket = qMax(1, n / 10);
    std::printf("  %s\n    lines          per line    floor (line alone)\n", title);
    for (int from = 0; from < n; from += bucket) {
        const int to = qMin(n, from + bucket);
        std::printf("    %4d-%-4d   %8.2f us   %8.2f us\n", from + 1, to, mean(run, from, to), mean(floor, from, to));
    }
}

// Best of three for each line number: the machine is shared.
QVector<double> bestOf(const QVector<QVector<double>> &runs)
{
    QVector<double> best = runs.first();
    for (const QVector<double> &run : runs) {
        for (int i = 0; i < best.size(); ++i)
            best[i] = qMin(best[i], run.at(i));
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    const int lines = argc > 1 ? QString(argv[1]).toInt() : 500;

    QTemporaryDir dir;
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = dir.filePath(QStringLiteral("documents.db"));
    if (!Baza::instance()->database().isOpen()) {
        std::fprintf(stderr, "SQLite database did not open\n");
        return 1;
    }
    Record::loadSchema();
    if (!fill(lines))
        return 1;
    ItemModel::instance();
    TaxModel::instance();
    std::printf("== SQLite: a document of %d lines\n", lines);

    // Distinct items: every line is appended.
    QVector<QPair<int, double>> distinct;
    for (int i = 1; i <= lines; ++i)
        distinct.append({i, double(1 + i % 3)});
    // A till's scans: one in two is an item already on the document, which
    // merges into its line and moves it to the end.
    QVector<QPair<int, double>> mixed;
    QRandomGenerator random(15);
    int next = 1;
    while (next <= lines) {
        if (next > 1 && random.bounded(2) == 0)
            mixed.append({1 + int(random.bounded(next - 1)), 1});
        else
            mixed.append({next++, 1});
    }

    const int tries = 3;
    QVector<QVector<double>> distinctRuns, mixedRuns, floorRuns;
    double distinctTotal = 0, mixedTotal = 0, rescanSum = 0, rescan = 1e12;
    int mixedRows = 0;
    for (int attempt = 0; attempt < tries; ++attempt) {
        DocumentItemModel a;
        const Run d = addLines(a, distinct);
        distinctRuns.append(d.microsPerLine);
        distinctTotal = d.total;
        rescan = qMin(rescan, rescanMicros(a, &rescanSum));
        DocumentItemModel b;
        const Run m = addLines(b, mixed);
        mixedRuns.append(m.microsPerLine);
        mixedTotal = m.total;
        mixedRows = b.rowCount();
        floorRuns.append(buildAlone(distinct));
    }
    const QVector<double> distinctBest = bestOf(distinctRuns);
    const QVector<double> mixedBest = bestOf(mixedRuns);
    const QVector<double> floorBest = bestOf(floorRuns);

    printBuckets("distinct items: merge + totals per added line (best of 3)", distinctBest, floorBest);
    std::printf("  scans with repeats (%d scans, %d lines): merge + totals per scan\n", mixed.size(), mixedRows);
    const int tenth = qMax(1, mixed.size() / 10);
    std::printf("    first tenth %8.2f us   last tenth %8.2f us\n", mean(mixedBest, 0, tenth),
                mean(mixedBest, mixed.size() - tenth, mixed.size()));

    const int bucket = qMax(1, lines / 10);
    const double first = mean(distinctBest, 0, bucket);
    const double last = mean(distinctBest, lines - bucket, lines);
    const double growth = last / first;
    std::printf("  growth, last tenth / first tenth:   %.2fx   (target: no growth, <= 1.5x)\n", growth);
    std::printf("  summing every line again at %d lines: %.2f us per read (what each total would cost without "
                "the line-by-line sums)\n",
                lines, rescan);
    const bool same = Decimal::fromDouble(rescanSum) == Decimal::fromDouble(distinctTotal);
    std::printf("  the kept total equals the total summed again: %s (%.4f)\n", same ? "yes" : "NO", distinctTotal);
    Q_UNUSED(mixedTotal)
    return same && growth <= 1.5 ? 0 : 2;
}
