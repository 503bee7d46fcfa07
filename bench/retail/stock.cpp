// The scan of an item that many sales have moved off the shelf, on a till
// that keeps stock: sales of one item without a stock row of its own go
// through the sales screen (scan, cash, F10), and after every stretch of
// them the till starts again (the process-wide stock model reads the table
// anew, as a start does) and the item is scanned. Its figure stands beside
// its floor from the same run: the scan of an item with one stock row that
// no sale has touched, on the same receipt. Target: the two stay together
// however many sales went before, and the sold item keeps one stock row.
//
//   bench_retail_stock [sales] [stretches] [scans] [folder]
//       default: 10000 10 20, the system's temporary folder
//
// The folder holds the SQLite file (/dev/shm for the figure without the
// disk). Every scan and sale is checked: the lines hold what was scanned,
// and the stock sums of both items equal what was sold.
#include "Baza.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "ItemStockModel.h"
#include "NumpadLineEdit.h"
#include "PosCore.h"
#include "Record.h"
#include "Retail.h"
#include "RetailForm.h"
#include "ScreenBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Item 1 is sold and has no stock row to begin with; item 2 has one row
// in the till's store and is only scanned for the floor.
const QString soldBarcode = QStringLiteral("3800000000011");
const QString floorBarcode = QStringLiteral("3800000000028");
constexpr double floorStock = 1000000;

bool fill()
{
    QSqlDatabase db = Baza::instance()->database();
    db.transaction();
    QSqlQuery query(db);
    const QString today = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd 00:00:01"));
    const QStringList statements{
        QStringLiteral("INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'A', 21, 0)"),
        // A sale takes its goods off the stock; no fiscal device is asked.
        QStringLiteral("INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, "
                       "code, report, fiscal, sync) VALUES (1, 'Račun', 'invoice', NULL, 0, 0, 1, -1, 1, 1, 0, 0, 0)"),
        QStringLiteral("INSERT INTO subject (id, name, code, type_id) VALUES (1, 'Prodavnica', 'P01', 1)"),
        QStringLiteral("INSERT INTO payment_type (id, name, fiscal_id, `change`) VALUES (1, 'Gotovina', 0, 1)"),
        QStringLiteral("INSERT INTO user (id, name, username, password_hash) VALUES (1, 'Kasir', 'kasir', '-')"),
        QStringLiteral("INSERT INTO shift (id, number, user_id, start) VALUES (1, 1, 1, '%1')").arg(today),
        QStringLiteral("INSERT INTO fiscal_closure (id, started_at, total) VALUES (1, '%1', 0)").arg(today),
        QStringLiteral("INSERT INTO item (id, type_id, tax_id, code, name, price, measure) VALUES "
                       "(1, 1, 1, 'A-1', 'Prodavan', 2.5, 'kom'), (2, 1, 1, 'A-2', 'Mjera', 2.5, 'kom')"),
        QStringLiteral("INSERT INTO item_barcode (item_id, barcode, quantity) VALUES (1, '%1', 1), (2, '%2', 1)")
            .arg(soldBarcode, floorBarcode),
        QStringLiteral("INSERT INTO item_stock (id, subject_id, item_id, quantity) VALUES (1, 1, 2, %1)")
            .arg(floorStock),
    };
    for (const QString &statement : statements) {
        if (!query.exec(statement)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(statement), qPrintable(query.lastError().text()));
            return false;
        }
    }
    return db.commit();
}

QStringList row(const QString &sql)
{
    QSqlQuery query(Baza::instance()->database());
    QStringList values;
    if (!query.exec(sql) || !query.next()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(query.lastError().text()));
        return values;
    }
    for (int i = 0; i < query.record().count(); ++i)
        values << query.value(i).toString();
    return values;
}

double median(QVector<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const int n = v.size();
    return n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2;
}

class Till
{
public:
    Till()
    {
        m_screen.resize(1000, 760);
        m_screen.show();
    }

    // The screen's handling of the search line and the paint after it.
    double scan(const QString &barcode)
    {
        NumpadLineEdit *line = m_screen.form()->searchString;
        line->setText(barcode);
        settle();
        QElapsedTimer timer;
        timer.start();
        emit line->returnPressed();
        settle();
        return timer.nsecsElapsed() / 1e6;
    }

    // Cash and F10: false when the sale did not close.
    bool close()
    {
        Document *sale = m_screen.document();
        const int id = sale ? sale->id() : 0;
        m_screen.payCash();
        m_screen.on_printDocument_clicked();
        settle();
        return id != 0 && row(QStringLiteral("SELECT status FROM document WHERE id = %1").arg(id))
                              == QStringList{QStringLiteral("ok")};
    }

    // The quantity of the item on the receipt on screen.
    double onReceipt(int itemId) const
    {
        double quantity = 0;
        const DocumentItemModel *lines = m_screen.document()->documentItemModel();
        for (int i = 0; i < lines->rowCount(); ++i) {
            if (lines->at(i)->itemId() == itemId)
                quantity += lines->at(i)->quantity();
        }
        return quantity;
    }

private:
    // What the program's event loop does between two key presses: the
    // posted events, and the objects given to deleteLater, which events
    // processed outside a running loop never delete (they would pile up
    // and every enabling of the screen would walk them).
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    PosCore m_core;
    Retail m_screen;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A till that makes a stock row says so at critical level on every sale
    // of such an item; the run checks its outcome itself.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false\n*.critical=false"));
    const int sales = argc > 1 ? QString(argv[1]).toInt() : 10000;
    const int stretches = qMax(1, argc > 2 ? QString(argv[2]).toInt() : 10);
    const int scans = qMax(1, argc > 3 ? QString(argv[3]).toInt() : 20);
    if (!ScreenBench::useProgramStyle(app))
        return 1;
    const auto dir = ScreenBench::openDatabase(argc > 4 ? argv[4] : nullptr, QStringLiteral("retail_stock"));
    if (!dir)
        return 1;
    if (!fill())
        return 1;

    Till till;
    std::printf("retail stock: %d sales of one item without a stock row, in %d stretches; after each a start and "
                "%d scans of it and of an item with one row; database in %s\n",
                sales, stretches, scans, qPrintable(dir->path()));
    std::printf("  sales so far   stock rows of the item   median scan (ms)   floor: item with one row (ms)   "
                "sales per s\n");
    int sold = 0;
    int closed = 0;
    double lastScan = 0;
    double lastFloor = 0;
    for (int stretch = 0; stretch <= stretches; ++stretch) {
        const int target = int(qint64(sales) * stretch / stretches);
        QElapsedTimer selling;
        selling.start();
        const int before = sold;
        for (; sold < target; ++sold) {
            till.scan(soldBarcode);
            if (!till.close()) {
                std::fprintf(stderr, "sale %d did not close\n", sold + 1);
                return 1;
            }
            ++closed;
        }
        const double rate = sold > before ? (sold - before) / (selling.nsecsElapsed() / 1e9) : 0;

        // What a start reads: the whole stock table.
        ItemStockModel::instance()->load(0);
        QVector<double> figure, floor;
        for (int scan = 0; scan < scans; ++scan) {
            figure << till.scan(soldBarcode);
            floor << till.scan(floorBarcode);
        }
        if (till.onReceipt(1) != scans || till.onReceipt(2) != scans) {
            std::fprintf(stderr, "the receipt holds %g and %g, scanned %d each\n", till.onReceipt(1), till.onReceipt(2),
                         scans);
            return 1;
        }
        if (!till.close()) {
            std::fprintf(stderr, "the measured receipt did not close\n");
            return 1;
        }
        ++closed;
        const QString rows = row(QStringLiteral("SELECT COUNT(*) FROM item_stock WHERE item_id = 1")).value(0);
        lastScan = median(figure);
        lastFloor = median(floor);
        std::printf("  %12d   %22s   %16.3f   %29.3f   %11.0f\n", sold, qPrintable(rows), lastScan, lastFloor, rate);
    }

    // Both sides moved the stock by what was sold, whatever the rows.
    const double soldPieces = sales + double(stretches + 1) * scans;
    const double floorPieces = double(stretches + 1) * scans;
    const auto sumOf = [](int itemId) {
        return row(QStringLiteral("SELECT SUM(quantity) FROM item_stock WHERE item_id = %1").arg(itemId))
            .value(0)
            .toDouble();
    };
    const double soldSum = sumOf(1);
    const double floorSum = sumOf(2);
    const int closedStored = row(QStringLiteral("SELECT COUNT(*) FROM document WHERE status = 'ok'")).value(0).toInt();
    if (std::fabs(soldSum + soldPieces) > 1e-6 || std::fabs(floorSum - (floorStock - floorPieces)) > 1e-6
        || closedStored != closed) {
        std::fprintf(stderr, "stock sums %g and %g, expected %g and %g; %d sales stored, %d closed\n", soldSum,
                     floorSum, -soldPieces, floorStock - floorPieces, closedStored, closed);
        return 1;
    }
    std::printf("  after %d sales: scan %.3f ms, floor %.3f ms (target: within 1 ms of each other): %s; stock sums "
                "right (%g and %g)\n",
                sales, lastScan, lastFloor, lastScan - lastFloor <= 1.0 ? "met" : "NOT met", soldSum, floorSum);
    return 0;
}
