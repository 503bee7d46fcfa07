// The stock rows a till's sales move, on both engines, through the sales
// screen: an item sold without a stock row gets one row in the till's store
// and every later sale moves that one, across starts of the till; a start
// that lists more rows of the item lets the scan take the till's row; a
// till that already made one row per sale (as it once did) moves one of
// them from then on. The stock sums stay what was sold.
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "PosCore.h"
#include "Retail.h"
#include "SaleFixture.h"

#include <QtTest>

namespace {

// Item 1 ("K1", a stock good without variants); the fixture's store is 1.
const int item = 1;

// The item's stock rows: "id|quantity" in whole pieces, by id.
QStringList rowsOfItem(SaleFixture &sale)
{
    return sale.db().cli(QStringLiteral("SELECT id, %1 FROM item_stock WHERE item_id = %2 ORDER BY id")
                             .arg(sale.db().master().whole(QStringLiteral("quantity")))
                             .arg(item));
}

QString stockSum(SaleFixture &sale)
{
    return sale.db()
        .cli(QStringLiteral("SELECT %1 FROM item_stock WHERE item_id = %2")
                 .arg(sale.db().master().whole(QStringLiteral("SUM(quantity)")))
                 .arg(item))
        .value(0);
}

// Quantity by row id, from rowsOfItem.
QMap<int, int> quantities(const QStringList &rows)
{
    QMap<int, int> byId;
    for (const QString &row : rows)
        byId.insert(row.section(QLatin1Char('|'), 0, 0).toInt(), row.section(QLatin1Char('|'), 1).toInt());
    return byId;
}

// The line of the item that the last scan put on the receipt.
DocumentItem *scannedLine(SaleFixture &sale)
{
    DocumentItemModel *lines = sale.screen()->document()->documentItemModel();
    return lines->rowCount() > 0 ? lines->at(lines->rowCount() - 1) : nullptr;
}

// One piece of the item, paid in cash and closed with F10.
bool sell(SaleFixture &sale)
{
    sale.scan(QStringLiteral("K1"));
    Document *document = sale.screen()->document();
    const int id = document->id();
    sale.screen()->payCash();
    sale.screen()->on_printDocument_clicked();
    return id != 0 && sale.db().cli(QStringLiteral("SELECT status FROM document WHERE id = %1").arg(id))
                          == QStringList{QStringLiteral("ok")};
}

} // namespace

class TestStockRows : public QObject
{
    Q_OBJECT

private slots:
    // A hundred sales with a start after every fifty: the item keeps the one
    // row the first sale made, holding minus what was sold. A start that
    // lists another row of the item (another store's, as a synchronisation
    // brings it) asks the variant choice, whose automatic path takes the
    // till's row.
    void oneRowPerItemAcrossStarts_data() { DbFixture::addEngineRows(); }
    void oneRowPerItemAcrossStarts()
    {
        ENGINE_SALE_FIXTURE(sale);
        QVERIFY(rowsOfItem(sale).isEmpty());
        for (int round = 1; round <= 2; ++round) {
            for (int i = 0; i < 50; ++i)
                QVERIFY2(sell(sale), qPrintable(QStringLiteral("sale %1").arg(i + 1)));
            sale.restart();
            const QStringList rows = rowsOfItem(sale);
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().section(QLatin1Char('|'), 1), QString::number(-50 * round));
        }
        const int row = rowsOfItem(sale).first().section(QLatin1Char('|'), 0, 0).toInt();
        QVERIFY(row != 0);

        QVERIFY(sale.db().exec(QStringLiteral("INSERT INTO item_stock (id, subject_id, item_id, quantity) "
                                              "VALUES (500, 3, %1, 40)")
                                   .arg(item)));
        sale.restart();
        sale.scan(QStringLiteral("K1"));
        QVERIFY(scannedLine(sale));
        QCOMPARE(scannedLine(sale)->itemStockId(), row);
        sale.screen()->payCash();
        sale.screen()->on_printDocument_clicked();
        QCOMPARE(rowsOfItem(sale), (QStringList{QStringLiteral("%1|-101").arg(row), QStringLiteral("500|40")}));
    }

    // A till that made a row for every sale before: its next sales move one
    // of those rows (the same one each time, across a start), make none,
    // and leave the others as they are.
    void manyRowsConverge_data() { DbFixture::addEngineRows(); }
    void manyRowsConverge()
    {
        ENGINE_SALE_FIXTURE(sale);
        QVERIFY(sale.db().exec(QStringLiteral("INSERT INTO item_stock (id, subject_id, item_id, quantity) VALUES "
                                              "(-1, 1, %1, -1), (-2, 1, %1, -1), (-3, 1, %1, -1), (7, 1, %1, 20)")
                                   .arg(item)));
        sale.restart();
        const QStringList before = rowsOfItem(sale);
        QCOMPARE(before.size(), 4);
        for (int i = 0; i < 6; ++i) {
            if (i == 3)
                sale.restart();
            QVERIFY2(sell(sale), qPrintable(QStringLiteral("sale %1").arg(i + 1)));
        }
        const QMap<int, int> held = quantities(rowsOfItem(sale));
        const QMap<int, int> had = quantities(before);
        QCOMPARE(held.keys(), had.keys());
        QList<int> moved;
        for (int id : held.keys()) {
            if (held.value(id) != had.value(id))
                moved << id;
        }
        QCOMPARE(moved.size(), 1);
        QCOMPARE(held.value(moved.first()), had.value(moved.first()) - 6);
        QCOMPARE(stockSum(sale), QStringLiteral("11"));
    }
};

QTEST_MAIN(TestStockRows)
#include "tst_stockrows.moc"
