// Item and barcode model figures on SQLite, each printed beside its floor
// from the same run: the load of the models against a plain read of the
// same rows, and the barcode look-up against a bare hash of the same texts.
//
//   bench_masterdata [items] [barcodes]      default: 100000 150000
#include "Baza.h"
#include "ItemBarcodeModel.h"
#include "ItemModel.h"
#include "Record.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Puts the database's error text on stderr and hands the failure back, so fill() can stop at the
// first bad row.
bool exec(QSqlQuery &query)
{
    if (query.exec())
        return true;
    std::fprintf(stderr, "statement failed: %s\n", qPrintable(query.lastError().text()));
    return false;
}

// Pads n to ten digits after the prefix: 42 gives 3890000000042. fill() stores these texts and
// main() builds its known scans with the same function, so the two must keep one format.
QString barcodeText(int n)
{
    return QStringLiteral("389%1").arg(n, 10, 10, QLatin1Char('0'));
}

bool fill(int items, int barcodes)
{
    QSqlDatabase db = Baza::instance()->database();
    // One transaction spans all inserts; without it SQLite would commit each row on its own, which
    // is far slower. An early return below leaves it uncommitted.
    db.transaction();
    QSqlQuery item(db);
    // Ten placeholders, filled by position: the addBindValue() calls below must keep the order of
    // the question marks. Each exec starts the count again for the next row. The fixed type_id of
    // 1 keeps every row inside the floor's "type_id <> 0".
    item.prepare("INSERT INTO item (id, type_id, tax_id, code, bar_code, part_number, name, description, measure, "
                 "price, version, fiscal_id, fiscal_name, flags, status_id) VALUES (?, 1, ?, ?, ?, ?, ?, ?, 'kom', ?, "
                 "1, ?, ?, 1, 1)");
    for (int id = 1; id <= items; ++id) {
        item.addBindValue(id);
        item.addBindValue(1 + id % 3);
        item.addBindValue(QStringLiteral("A-%1").arg(id));
        item.addBindValue(QStringLiteral("86%1").arg(id, 11, 10, QLatin1Char('0')));
        item.addBindValue(QStringLiteral("KAT-%1").arg(id));
        item.addBindValue(QStringLiteral("Artikal broj %1").arg(id));
        item.addBindValue(QStringLiteral("Opis artikla za mjerenje brzine ucitavanja"));
        item.addBindValue(1.25 + id % 100);
        item.addBindValue(id);
        item.addBindValue(QStringLiteral("ART %1").arg(id));
        if (!exec(item))
            return false;
    }
    QSqlQuery barcode(db);
    barcode.prepare("INSERT INTO item_barcode (id, item_id, barcode, quantity, package, version) VALUES (?, ?, ?, ?, 0, 1)");
    for (int id = 1; id <= barcodes; ++id) {
        barcode.addBindValue(id);
        // Barcodes go round the items in turn. With 100000 items, barcode 100000 belongs to item
        // 100000 and barcode 100001 to item 1 again, so by default the first 50000 items have two.
        barcode.addBindValue(1 + (id - 1) % items);
        barcode.addBindValue(barcodeText(id));
        barcode.addBindValue(id % 10 == 0 ? 6 : 1);
        if (!exec(barcode))
            return false;
    }
    return db.commit();
}

// The floor of a load: the same SELECT read row by row into plain records.
double floorRead(const QString &sql, int *rows)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery query(Baza::instance()->database());
    // Must come before exec(). It spares the driver from caching rows for backward moves, which
    // would make the floor dearer than a plain read.
    query.setForwardOnly(true);
    query.exec(sql);
    QVector<QSqlRecord> kept;
    while (query.next())
        kept.append(query.record());
    *rows = kept.size();
    // Evaluated before the locals are destroyed, so the time covers query, fetch and copying, but
    // not freeing the records.
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    const int items = argc > 1 ? QString(argv[1]).toInt() : 100000;
    const int barcodes = argc > 2 ? QString(argv[2]).toInt() : 150000;

    QTemporaryDir dir;
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = dir.filePath(QStringLiteral("masterdata.db"));
    if (!Baza::instance()->database().isOpen()) {
        std::fprintf(stderr, "SQLite database did not open\n");
        return 1;
    }
    Record::loadSchema();
    if (!fill(items, barcodes))
        return 1;
    std::printf("== SQLite: %d items, %d barcodes\n", items, barcodes);

    // The machine is shared and the first large allocations pay for fresh
    // pages: every figure is the best of three runs.
    const int tries = 3;
    int floorItems = 0, floorBarcodes = 0;
    // Milliseconds; the start value is larger than any real run, so the first attempt always
    // replaces it.
    double itemFloor = 1e12, barcodeFloor = 1e12, itemLoad = 1e12, barcodeLoad = 1e12;
    QElapsedTimer timer;
    for (int attempt = 0; attempt < tries; ++attempt) {
        itemFloor = qMin(itemFloor, floorRead("SELECT *, flags+0 as flags FROM item where type_id <> 0", &floorItems));
        barcodeFloor = qMin(barcodeFloor, floorRead("SELECT * FROM item_barcode", &floorBarcodes));
        // Models left from the previous round must go first, or instance() would have nothing to
        // load and the timing would mean little. Deleting a null pointer does nothing.
        delete ItemModel::existing();
        delete ItemBarcodeModel::existing();
        timer.start();
        ItemModel::instance();
        itemLoad = qMin(itemLoad, timer.nsecsElapsed() / 1e6);
        timer.restart();
        ItemBarcodeModel::instance();
        barcodeLoad = qMin(barcodeLoad, timer.nsecsElapsed() / 1e6);
    }
    // Taken only after the loop, since each round deletes the models of the one before.
    ItemModel *itemModel = ItemModel::instance();
    ItemBarcodeModel *barcodeModel = ItemBarcodeModel::instance();

    std::printf("  load (best of %d)  model        floor (plain read of the same rows)\n", tries);
    std::printf("    items          %8.1f ms  %8.1f ms   (%.2fx; rows %d / %d)\n", itemLoad, itemFloor,
                itemLoad / itemFloor, itemModel->rows.size(), floorItems);
    std::printf("    barcodes       %8.1f ms  %8.1f ms   (%.2fx; rows %d / %d)\n", barcodeLoad, barcodeFloor,
                barcodeLoad / barcodeFloor, barcodeModel->rows.size(), floorBarcodes);

    // Scanned texts: known barcodes in random order, and one miss in ten.
    const int lookups = 200000;
    QVector<QString> scans;
    scans.reserve(lookups);
    // The fixed seed gives the same scans in every run with the same barcode count.
    QRandomGenerator random(14);
    // bounded() yields 0 to barcodes - 1, so adding 1 hits exactly the ids fill() wrote. Every
    // tenth text starts with 999 and can't match a 389 barcode: i = 9 gives 9999.
    for (int i = 0; i < lookups; ++i)
        scans.append(i % 10 == 9 ? QStringLiteral("999%1").arg(i) : barcodeText(1 + int(random.bounded(barcodes))));

    // The index is built on the first look-up after a load.
    timer.restart();
    // Timed apart, so that the one-off build doesn't weigh on the per-scan figure below. The first
    // scan is a known barcode.
    barcodeModel->findItemId(scans.first());
    const double indexBuild = timer.nsecsElapsed() / 1e6;

    timer.restart();
    qint64 modelSum = 0;
    for (const QString &scan : qAsConst(scans))
        modelSum += barcodeModel->findItemId(scan);
    // Microseconds here, unlike the load figures, because the total is divided by the number of
    // scans when printed.
    const double modelLookups = timer.nsecsElapsed() / 1e3;

    QHash<QString, int> bare;
    bare.reserve(barcodeModel->rows.size());
    for (const Record *row : qAsConst(barcodeModel->rows))
        bare.insert(row->value(QStringLiteral("barcode")).toString(), row->value(QStringLiteral("item_id")).toInt());
    timer.restart();
    // QHash::value() gives 0 for an unknown text, so misses add nothing to this sum. Using the
    // sums also keeps the compiler from dropping the loops.
    qint64 floorSum = 0;
    for (const QString &scan : qAsConst(scans))
        floorSum += bare.value(scan);
    const double floorLookups = timer.nsecsElapsed() / 1e3;

    // The item of a scan, as the sales line takes it: barcode, then id.
    timer.restart();
    // With one miss in ten, 180000 of the 200000 scans are known barcodes.
    int found = 0;
    for (const QString &scan : qAsConst(scans))
        found += itemModel->rowsById.value(barcodeModel->findItemId(scan)) ? 1 : 0;
    const double lineLookups = timer.nsecsElapsed() / 1e3;

    std::printf("  barcode look-up (%d scans, 10 %% unknown)\n", lookups);
    std::printf("    index build on first use   %8.1f ms\n", indexBuild);
    std::printf("    findItemId                 %8.3f us per scan   (target <= 50 us)\n", modelLookups / lookups);
    std::printf("    floor: bare QHash          %8.3f us per scan   (%.1fx)\n", floorLookups / lookups,
                modelLookups / floorLookups);
    std::printf("    barcode, then item by id   %8.3f us per scan   (%d items found)\n", lineLookups / lookups, found);
    std::printf("    both sides found the same items: %s\n", modelSum == floorSum ? "yes" : "NO");
    // Exit status 2 means that the sums differ or the look-up missed its target, while 1 is kept
    // for a failed setup. A total of 10000000 us over 200000 scans is exactly 50 and still passes.
    // Load times are printed but don't affect the status.
    return modelSum == floorSum && modelLookups / lookups <= 50.0 ? 0 : 2;
}
