// A barcode typed into the sales screen's search line until the line is on
// screen and saved, with 100 000 items and as many barcodes, printed by the
// number of lines already on the receipt, each figure beside its floor:
// the point-of-sale core merging and saving the same line with no screen
// (no search, no repaint). A scan is the screen's handling of the search
// line (search, line added, document saved, views told) and the paint that
// follows it in the event loop (offscreen raster, the program's own style
// sheet). Target: at most 5 ms median per scan, flat in the number of lines,
// with the database in memory and on disk, and with a year of sales stored.
//
//   bench_retail [items] [scans] [folder] [days]
//       default: 100000 400, the system's temporary folder, 365
//
// The folder holds the SQLite file: a memory file system (/dev/shm) gives
// the figure without the disk, a folder on the disk the figure with every
// commit written through. Days of history are closed sales already stored
// before the run (300 receipts a day of three lines and a payment each);
// 0 gives the figure on an empty database.
#include "Baza.h"
#include "Document.h"
#include "DocumentFactory.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "ItemBarcodeModel.h"
#include "ItemModel.h"
#include "NumpadLineEdit.h"
#include "OpenDocumentModel.h"
#include "PosCore.h"
#include "Record.h"
#include "Retail.h"
#include "RetailForm.h"
#include "ScreenBench.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

#include <algorithm>
#include <cstdio>

namespace {

QString barcodeOf(int id)
{
    return QStringLiteral("38%1").arg(id, 11, 10, QLatin1Char('0'));
}

bool fill(int items)
{
    QSqlDatabase db = Baza::instance()->database();
    db.transaction();
    QSqlQuery query(db);
    for (const char *statement :
         {"INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'A', 21, 0)",
          "INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) "
          "VALUES (1, 'Račun', 'invoice', NULL, 0, 0, 1, 0, 1, 1, 0, 1, 0)",
          "INSERT INTO subject (id, name) VALUES (1, 'Prodavnica')",
          "INSERT INTO payment_type (id, name, fiscal_id, `change`) VALUES (1, 'Gotovina', 0, 1)",
          // A till sells inside an open shift.
          "INSERT INTO user (id, name, username, password_hash) VALUES (1, 'Kasir', 'kasir', '-')",
          "INSERT INTO shift (id, number, user_id, start) VALUES (1, 1, 1, '2026-12-14T08:00:00+01:00')"}) {
        if (!query.exec(QString::fromUtf8(statement))) {
            std::fprintf(stderr, "%s: %s\n", statement, qPrintable(query.lastError().text()));
            return false;
        }
    }
    query.prepare(QStringLiteral("INSERT INTO item (id, type_id, tax_id, code, name, price, measure) "
                                 "VALUES (?, 1, 1, ?, ?, ?, 'kom')"));
    for (int id = 1; id <= items; ++id) {
        query.addBindValue(id);
        query.addBindValue(QStringLiteral("A-%1").arg(id));
        query.addBindValue(QStringLiteral("Artikal %1").arg(id));
        query.addBindValue(0.99 + (id % 97) * 1.37);
        if (!query.exec()) {
            std::fprintf(stderr, "item insert failed: %s\n", qPrintable(query.lastError().text()));
            return false;
        }
    }
    query.prepare(QStringLiteral("INSERT INTO item_barcode (item_id, barcode, quantity) VALUES (?, ?, 1)"));
    for (int id = 1; id <= items; ++id) {
        query.addBindValue(id);
        query.addBindValue(barcodeOf(id));
        if (!query.exec()) {
            std::fprintf(stderr, "barcode insert failed: %s\n", qPrintable(query.lastError().text()));
            return false;
        }
    }
    return db.commit();
}

constexpr int receiptsPerDay = 300;
constexpr int linesPerReceipt = 3;

// Closed, paid sales of the days before today, as a till leaves them: the
// tables a scan reads and writes then hold a year of rows.
bool fillHistory(int days, int items)
{
    QSqlDatabase db = Baza::instance()->database();
    db.transaction();
    QSqlQuery document(db), line(db), payment(db);
    document.prepare(QStringLiteral(
        "INSERT INTO document (id, type, type_id, number, code, shift_id, user_id, company_id, supplier_id, "
        "issue_date, receipt_date, due_date, status, active) "
        "VALUES (?, 'invoice', 1, ?, ?, 1, 1, 1, 1, ?, ?, ?, 'ok', 1)"));
    line.prepare(QStringLiteral(
        "INSERT INTO document_item (user_id, document_id, item_id, quantity, price, discount, tax_id, tax_percent, "
        "tax_amount, total) VALUES (1, ?, ?, 1, ?, 0, 1, 21, ?, ?)"));
    payment.prepare(QStringLiteral("INSERT INTO payment (document_id, payment_type_id, type, price) VALUES (?, 1, 0, ?)"));
    const QDateTime today(QDate::currentDate(), QTime(8, 0), Qt::OffsetFromUTC, 3600);
    int id = 0;
    for (int day = days; day > 0; --day) {
        const QDateTime opened = today.addDays(-day);
        for (int receipt = 0; receipt < receiptsPerDay; ++receipt) {
            ++id;
            const QString issued = opened.addSecs(receipt * 120).toString(Qt::ISODate);
            const int number = id;
            document.addBindValue(id);
            document.addBindValue(number);
            document.addBindValue(QStringLiteral("R-%1").arg(number));
            document.addBindValue(issued);
            document.addBindValue(issued);
            document.addBindValue(issued);
            if (!document.exec()) {
                std::fprintf(stderr, "history document: %s\n", qPrintable(document.lastError().text()));
                return false;
            }
            double sum = 0;
            for (int n = 0; n < linesPerReceipt; ++n) {
                const int item = 1 + int((qint64(id) * 31 + n * 7) % items);
                const double price = 0.99 + (item % 97) * 1.37;
                sum += price;
                line.addBindValue(id);
                line.addBindValue(item);
                line.addBindValue(price);
                line.addBindValue(price - price / 1.21);
                line.addBindValue(price);
                if (!line.exec()) {
                    std::fprintf(stderr, "history line: %s\n", qPrintable(line.lastError().text()));
                    return false;
                }
            }
            payment.addBindValue(id);
            payment.addBindValue(sum);
            if (!payment.exec()) {
                std::fprintf(stderr, "history payment: %s\n", qPrintable(payment.lastError().text()));
                return false;
            }
        }
    }
    return db.commit();
}

// Every scan names another item, so every scan adds a line.
int itemOfScan(int scan, int items)
{
    return 1 + int((qint64(scan) * 7919) % items);
}

double median(QVector<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const int n = v.size();
    return n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2;
}

// Medians per stretch of the receipt: a slow-down that grows with the lines
// shows as a rising column. The slowest scan of a run is always the first
// (cold statement and font caches); medians leave such single scans out.
void printBuckets(const QVector<double> &run, const QVector<double> &handling, const QVector<double> &painting,
                  const QVector<double> &floor, int buckets)
{
    const int size = run.size() / buckets;
    std::printf("  lines on the receipt   median scan (ms): handling, paint    floor: core merge+save (ms)\n");
    for (int b = 0; b < buckets; ++b) {
        const auto part = [size, b](const QVector<double> &v) { return median(v.mid(b * size, size)); };
        std::printf("  %5d - %-5d          %8.3f   %8.3f %8.3f    %8.3f\n", b * size, (b + 1) * size - 1, part(run),
                    part(handling), part(painting), part(floor));
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    const int items = argc > 1 ? QString(argv[1]).toInt() : 100000;
    const int scans = argc > 2 ? QString(argv[2]).toInt() : 400;
    const int days = argc > 4 ? QString(argv[4]).toInt() : 365;
    if (!ScreenBench::useProgramStyle(app))
        return 1;
    const auto dir = ScreenBench::openDatabase(argc > 3 ? argv[3] : nullptr, QStringLiteral("retail"));
    if (!dir)
        return 1;
    if (!fill(items) || !fillHistory(days, items))
        return 1;

    QElapsedTimer timer;
    timer.start();
    PosCore core;
    Retail screen;
    screen.resize(1000, 760);
    screen.show();
    std::printf("retail: %d items and barcodes, %d scans, database in %s, history of %d days (%d sales, %d lines); "
                "start-up of core and screen %.0f ms\n",
                items, scans, qPrintable(dir->path()), days, days * receiptsPerDay, days * receiptsPerDay * linesPerReceipt,
                timer.nsecsElapsed() / 1e6);

    // The run: each scan through the search line of the screen.
    NumpadLineEdit *line = screen.form()->searchString;
    QVector<double> run, handling, painting;
    for (int scan = 0; scan < scans; ++scan) {
        line->setText(barcodeOf(itemOfScan(scan, items)));
        QCoreApplication::processEvents();
        timer.restart();
        emit line->returnPressed();
        const qint64 handled = timer.nsecsElapsed();
        QCoreApplication::processEvents();
        const qint64 shownAt = timer.nsecsElapsed();
        run << shownAt / 1e6;
        handling << handled / 1e6;
        painting << (shownAt - handled) / 1e6;
    }
    const int shown = screen.document()->documentItemModel()->rowCount();

    // The floor: a second document, the same lines merged and saved by the
    // core alone.
    core.openDocumentModel()->newDocument();
    QVector<double> floor;
    for (int scan = 0; scan < scans; ++scan) {
        Item *item = static_cast<Item *>(ItemModel::instance()->rowsById.value(itemOfScan(scan, items)));
        timer.restart();
        auto *added = new DocumentItem;
        added->setItemId(item->id());
        added->setQuantity(1);
        added->setPrice(item->price());
        core.mergeDocumentItem(added);
        core.saveCurrent();
        floor << timer.nsecsElapsed() / 1e6;
    }
    const int floorLines = core.currentDocument()->documentItemModel()->rowCount();
    if (shown != scans || floorLines != scans) {
        std::fprintf(stderr, "lines differ: screen %d, floor %d, scans %d\n", shown, floorLines, scans);
        return 1;
    }
    printBuckets(run, handling, painting, floor, 8);
    double worst = 0;
    int worstScan = 0;
    for (int scan = 0; scan < run.size(); ++scan) {
        if (run.at(scan) > worst) {
            worst = run.at(scan);
            worstScan = scan;
        }
    }
    const double middle = median(run);
    std::printf("  median per scan %.3f ms (handling %.3f, paint %.3f; floor %.3f) (target <= 5 ms): %s; "
                "slowest %.3f ms (scan %d)\n",
                middle, median(handling), median(painting), median(floor), middle <= 5.0 ? "met" : "NOT met", worst,
                worstScan);
    return 0;
}
