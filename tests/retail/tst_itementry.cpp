// The inline item entry panel: items found by code, barcode and configured
// columns and handed over to the sales screen; entry tickets checked and
// charged by the time since entry against the item's charging lists; and
// the refusals (typing slips, no item, a closed document, a column that is
// not one of the item table's, a disabled panel).
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "ItemModel.h"
#include "ItemSimpleSearchForm.h"
#include "LogCapture.h"
#include "ReceiptItem.h"
#include "Retail.h"
#include "SaleFixture.h"
#include "TimeSource.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <algorithm>

namespace {

// Id 17 is the item the tickets name, and its price of 2.00 is the base for the charging rows.
// Item 18 has four decimals, so a price rounded to the two shown would be noticed.
const char *const items = "INSERT INTO item (id, type_id, tax_id, code, name, price, measure) VALUES "
                          "(17, 2, 1, 'P17', 'Parking', 2.00, 'h'), (18, 1, 1, 'V18', 'Vaga', 1.2345, 'kg')";

// Rows added after the core loaded its models: the item model reads them
// again, as a synchronisation would bring them.
bool addItems(SaleFixture &sale)
{
    if (!sale.db().exec(items))
        return false;
    ItemModel::instance()->load();
    return true;
}

QLineEdit *box(ItemSimpleSearchForm &panel, const char *name)
{
    return panel.findChild<QLineEdit *>(QLatin1String(name));
}

void enter(ItemSimpleSearchForm &panel, const char *name, const QString &text)
{
    QLineEdit *line = box(panel, name);
    // setText() replaces whatever the box held, and Return then starts the search, as it does when
    // a cashier types or a scanner sends a code.
    line->setText(text);
    QTest::keyClick(line, Qt::Key_Return);
}

// The panel waits for the cashier instead of adding at once.
void keepLine(ItemSimpleSearchForm &panel)
{
    panel.findChild<QRadioButton *>(QStringLiteral("radioButton_2"))->setChecked(true);
}

QString ticket(const QString &itemId, const QString &stamp)
{
    // The check letter covers the item id and the stamp but not the leading T. Item "17" with
    // stamp "2210251430", which is 25 October 2022 at 14:30, has the body 172210251430 and the
    // letter G, so the ticket is T172210251430G.
    const QString body = itemId + stamp;
    return QStringLiteral("T") + body + ItemSimpleSearchForm::ticketCheckLetter(body);
}

DocumentItemModel *lines(SaleFixture &sale)
{
    // The model is looked up through the screen on each call, so it belongs to the document the
    // screen holds at that moment.
    return sale.screen()->document()->documentItemModel();
}

} // namespace

class TestItemEntry : public QObject
{
    Q_OBJECT

private slots:
    void findAndHandOver()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        QVERIFY(addItems(sale));
        ItemSimpleSearchForm panel;
        // A connection by signature strings is checked only at run time, so its result is
        // verified; a mismatch would otherwise show up merely as lines that never arrive.
        QVERIFY(QObject::connect(&panel, SIGNAL(itemSelected(ReceiptItem*)), sale.screen(),
                                 SLOT(addReceiptItem(ReceiptItem*))));
        keepLine(panel);

        enter(panel, "code", "K1");
        QCOMPARE(box(panel, "artikalLineEdit")->text(), QStringLiteral("Kafa"));
        QCOMPARE(box(panel, "cijenaLineEdit")->text(), QStringLiteral("12.10"));
        QCOMPARE(box(panel, "mjeraLineEdit")->text(), QStringLiteral("kom"));
        QCOMPARE(box(panel, "ukupnoLineEdit")->text(), QStringLiteral("12.10"));
        QCOMPARE(box(panel, "stanjeLineEdit")->text(), QStringLiteral("0.000"));
        // In this mode a found item fills the panel only; the sale stays empty until the add
        // button is clicked.
        QCOMPARE(lines(sale)->rowCount(), 0);

        // The quantity box drives the line; adding hands it to the sale.
        box(panel, "kolicinaLineEdit")->setText("3");
        // The total follows the quantity box at once: 3 times 12.10 is 36.30.
        QCOMPARE(box(panel, "ukupnoLineEdit")->text(), QStringLiteral("36.30"));
        panel.findChild<QPushButton *>(QStringLiteral("itemAdd"))->click();
        QCOMPARE(lines(sale)->rowCount(), 1);
        QCOMPARE(lines(sale)->at(0)->itemId(), 1);
        QCOMPARE(lines(sale)->at(0)->quantity(), 3.0);
        // After the handover the panel still has a current item, but an empty one with id 0, and
        // its boxes are cleared for the next search.
        QCOMPARE(panel.currentItem()->itemId(), 0u);
        QVERIFY(box(panel, "artikalLineEdit")->text().isEmpty());
        QVERIFY(box(panel, "kolicinaLineEdit")->text().isEmpty());

        // With "add a unit" chosen a scan goes straight into the sale and
        // merges with the line already there.
        panel.findChild<QRadioButton *>(QStringLiteral("itemAddDefault"))->setChecked(true);
        enter(panel, "barcode", "3870000000021");
        QCOMPARE(lines(sale)->rowCount(), 2);
        QCOMPARE(lines(sale)->at(1)->itemId(), 2);
        // The scanned barcode stays in its box after the line has gone to the sale.
        QCOMPARE(box(panel, "barcode")->text(), QStringLiteral("3870000000021"));
        enter(panel, "code", "K1");
        QCOMPARE(lines(sale)->rowCount(), 2);
        QList<double> quantities;
        // Item id and quantity are packed into one number and sorted, so the check does not depend
        // on the order of the rows. Kafa has 3 units plus 1 merged, giving 1 * 100 + 4 = 104, and
        // Hljeb gives 2 * 100 + 1 = 201.
        for (int row = 0; row < 2; ++row)
            quantities << lines(sale)->at(row)->itemId() * 100 + lines(sale)->at(row)->quantity();
        std::sort(quantities.begin(), quantities.end());
        QCOMPARE(quantities, QList<double>({104, 201})); // Kafa 4, Hljeb 1

        // An unknown barcode searches nothing.
        LogCapture log;
        enter(panel, "barcode", "0000");
        QVERIFY(log.contains(QtWarningMsg, "nije pronadjen barcode"));
        QCOMPARE(lines(sale)->rowCount(), 2);
    }

    void boxesAndConfiguredFields()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        QVERIFY(addItems(sale));
        ItemSimpleSearchForm panel;
        keepLine(panel);

        // Extra rows above the barcode row, in the configured order.
        panel.setSearchFields("code:Sifra,name");
        auto *form = panel.findChild<QFormLayout *>(QStringLiteral("formLayout"));
        auto labelAt = [form](int row) {
            auto *label = qobject_cast<QLabel *>(form->itemAt(row, QFormLayout::LabelRole)->widget());
            return label ? label->text() : QString();
        };
        QCOMPARE(labelAt(0), QStringLiteral("Sifra"));
        QCOMPARE(labelAt(1), QStringLiteral("name"));
        QCOMPARE(labelAt(2), QStringLiteral("barkod"));
        // Each added box searches its own column: the first finds item 18 by code, the second
        // finds Kafa by name.
        auto *first = qobject_cast<QLineEdit *>(form->itemAt(0, QFormLayout::FieldRole)->widget());
        first->setText("V18");
        QTest::keyClick(first, Qt::Key_Return);
        // The shown price (two decimals) does not round the line's price.
        QCOMPARE(panel.currentItem()->name(), QStringLiteral("Vaga"));
        QCOMPARE(box(panel, "cijenaLineEdit")->text(), QStringLiteral("1.23"));
        QCOMPARE(panel.currentItem()->price(), 1.2345);
        auto *second = qobject_cast<QLineEdit *>(form->itemAt(1, QFormLayout::FieldRole)->widget());
        second->setText("Kafa");
        QTest::keyClick(second, Qt::Key_Return);
        QCOMPARE(panel.currentItem()->itemId(), 1u);

        // "3*" in the code box is the quantity of the next line.
        QLineEdit *code = box(panel, "code");
        code->setText("3");
        // The asterisk is not typed into the box: it turns the digits before it into the quantity
        // and empties the box for a code.
        QTest::keyClick(code, Qt::Key_Asterisk);
        QVERIFY(code->text().isEmpty());
        QCOMPARE(box(panel, "kolicinaLineEdit")->text(), QStringLiteral("3"));
        QCOMPARE(panel.currentItem()->quantity(), 3.0);

        // The discount box takes a percentage between 0 and 99.
        box(panel, "popustLineEdit")->setText("150");
        // The percentage is cut to the range and stored with a minus sign, so 150 becomes -99,
        // while -5 is raised to 0.
        QCOMPARE(panel.currentItem()->discountPercent(), -99.0);
        box(panel, "popustLineEdit")->setText("-5");
        QCOMPARE(panel.currentItem()->discountPercent(), 0.0);
    }

    void refusals_data()
    {
        // An empty price means that the price box is left alone, while the quantity is written in
        // every row, even when empty. Each row has a single slip, so the expected message can only
        // come from that one.
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("withItem");
        QTest::addColumn<QString>("message");
        QTest::newRow("price no number") << "12a" << "" << true << "Unesite ispravnu cijenu";
        QTest::newRow("quantity no number") << "" << "x" << true << "Unesite ispravnu količinu";
        QTest::newRow("no item") << "" << "2" << false << "Potrebno je prvo odabrati artikal";
    }

    void refusals()
    {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(bool, withItem);
        QFETCH(QString, message);
        SaleFixture sale;
        QVERIFY(sale.isValid());
        ItemSimpleSearchForm panel;
        // Price editing is switched on because the first row is about a price typed by the
        // cashier.
        panel.setPriceEditable(true);
        keepLine(panel);
        int handed = 0;
        // No sales screen is connected here, so this receiver counts the lines handed over and
        // deletes them itself.
        connect(&panel, &ItemSimpleSearchForm::itemSelected, this, [&handed](ReceiptItem *line) {
            ++handed;
            delete line;
        });
        if (withItem)
            enter(panel, "code", "K1");
        if (!price.isEmpty())
            box(panel, "cijenaLineEdit")->setText(price);
        box(panel, "kolicinaLineEdit")->setText(quantity);
        LogCapture log;
        panel.findChild<QPushButton *>(QStringLiteral("itemAdd"))->click();
        QVERIFY2(log.contains(QtWarningMsg, message), qPrintable(log.dump()));
        QCOMPARE(handed, 0);
        // The slip changed nothing on the line.
        if (withItem) {
            // The values are still those the search brought in: the list price of 12.10 and one
            // unit.
            QCOMPARE(panel.currentItem()->price(), 12.10);
            QCOMPARE(panel.currentItem()->quantity(), 1.0);
        }
    }

    void closedDocumentAndUnsafeInput()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        ItemSimpleSearchForm panel;
        QObject::connect(&panel, SIGNAL(itemSelected(ReceiptItem*)), sale.screen(), SLOT(addReceiptItem(ReceiptItem*)));
        keepLine(panel);
        QScopedPointer<Document> closed(new Document);
        // This status is what makes the document closed for the screen; it is set before the
        // screen is given the document.
        closed->setStatus(QStringLiteral("ok"));
        sale.screen()->setDocument(closed.data());
        enter(panel, "code", "K1");
        // The panel hands the line over as usual and the refusal comes from the screen, so the
        // error is read there and the document must still have no lines.
        panel.findChild<QPushButton *>(QStringLiteral("itemAdd"))->click();
        QVERIFY2(sale.screen()->lastError().startsWith("Dokument je zaključen i ne može se mijenjati"),
                 qPrintable(sale.screen()->lastError()));
        QCOMPARE(closed->documentItemModel()->rowCount(), 0);

        // A column that is not the item table's never reaches the statement.
        LogCapture log;
        panel.searchByField("name = name OR 1", "x");
        QVERIFY(log.contains(QtWarningMsg, "Nepoznato polje artikla"));
        QCOMPARE(sale.db().cli("SELECT COUNT(*) FROM item WHERE id = 1"), QStringList({"1"}));

        panel.setEnabled(false);
        // Disabling the panel also stops a search called from code, not just one started by a key.
        // The id of 0 shows that H2 was not loaded.
        panel.searchByField("code", "H2");
        QVERIFY(log.contains(QtWarningMsg, "Pretraga nije dozvoljena"));
        QCOMPARE(panel.currentItem()->itemId(), 0u);
    }

    void ticketCheck()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        QVERIFY(addItems(sale));
        ItemSimpleSearchForm panel;
        keepLine(panel);
        // The other tickets get their letter from this same function, so one letter written out
        // here checks the calculation itself.
        QCOMPARE(ItemSimpleSearchForm::ticketCheckLetter("172210251430"), QChar('G'));
        // The clock is set to half an hour after the entry time on the ticket, so the outcome does
        // not depend on the day of the run.
        TimeSource::setNow(QDateTime(QDate(2022, 10, 25), QTime(15, 0)));
        enter(panel, "code", "T172210251430G");
        QCOMPARE(panel.currentItem()->itemId(), 17u);

        // In order: a wrong check letter, two codes too short to be a ticket, and one whose item
        // part is not a number. The last has a correct letter, so the letter cannot be the reason
        // for its refusal.
        const QStringList refused = {"T172210251430H", "T5", "TA", "TXY2210251430" + QString(ItemSimpleSearchForm::ticketCheckLetter("XY2210251430"))};
        for (const QString &code : refused) {
            // Another item is loaded first, so that a refused ticket can be seen to leave it in
            // place.
            panel.searchByField("id", "2", false);
            LogCapture log;
            enter(panel, "code", code);
            QVERIFY2(log.contains(QtCriticalMsg, "Barkod je neispravan"), qPrintable(code));
            QCOMPARE(panel.currentItem()->itemId(), 2u); // nothing else happened
        }

        // Scanned as a barcode, a ticket is only a barcode.
        LogCapture log;
        enter(panel, "barcode", "T172210251430G");
        QVERIFY(log.contains(QtWarningMsg, "nije pronadjen barcode"));

        // A slip in the quantity box refuses the ticket.
        box(panel, "kolicinaLineEdit")->setText("1o");
        enter(panel, "code", "T172210251430G");
        QVERIFY(log.contains(QtWarningMsg, "Unesite ispravnu količinu"));
    }

    void ticketCharging_data()
    {
        // Lists are separated by colons. Intervals are in seconds; in the other two "=" sets the
        // value and "+" adds to it, one step for each interval begun, and the last entry repeats
        // for the time that is left.
        QTest::addColumn<QString>("intervals");
        QTest::addColumn<QString>("quantities");
        QTest::addColumn<QString>("prices");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        const QDateTime afternoon(QDate(2022, 10, 25), QTime(17, 0));
        // Without lists the time does not matter: two and a half hours still cost one unit at the
        // item's price.
        QTest::newRow("default lists") << "" << "" << "" << "2210251430" << afternoon << 1.0 << 2.0;
        // From 14:30 to 17:00 is 9000 seconds, so three intervals of 3600 are begun, and the
        // quantity goes 1, 2, 3.
        QTest::newRow("an hour each") << "3600" << "=1:+1" << "" << "2210251430" << afternoon << 3.0 << 2.0;
        // The same three intervals act on the price: 2.00 + 1.50 + 1.50 = 5.00, with the quantity
        // left at 1.
        QTest::newRow("price steps") << "3600" << "" << "=2.00:+1.50" << "2210251430" << afternoon << 1.0 << 5.0;
        // The first half hour sets 1 and the next step adds 1. Its interval of 0 ends the charging
        // there, so the +5 is not reached even after five hours.
        QTest::newRow("interval 0 stops") << "1800:0" << "=1:+1:+5" << "" << "2210251430"
                                          << QDateTime(QDate(2022, 10, 25), QTime(19, 30)) << 2.0 << 2.0;
        // Exactly 24 hours make 24 units: an interval that is just completed does not begin
        // another.
        QTest::newRow("a day") << "3600" << "=1:+1" << "" << "2210241430"
                               << QDateTime(QDate(2022, 10, 25), QTime(14, 30)) << 24.0 << 2.0;
        // One minute past the full day begins the 25th interval, which is charged whole.
        QTest::newRow("a day and a minute") << "3600" << "=1:+1" << "" << "2210241430"
                                            << QDateTime(QDate(2022, 10, 25), QTime(14, 31)) << 25.0 << 2.0;
        // With the clock before the entry time only the first step applies.
        QTest::newRow("entry in the future") << "3600" << "=1:+1" << "" << "2210251430"
                                             << QDateTime(QDate(2022, 10, 25), QTime(13, 0)) << 1.0 << 2.0;
        // Month 13 gives no valid time, yet the check letter is right, so the ticket is accepted
        // and charged the first step of each list: quantity 1, price 3.
        QTest::newRow("entry no time") << "3600" << "=1:+1" << "=3" << "2213251430" << afternoon << 1.0 << 3.0;
    }

    void ticketCharging()
    {
        QFETCH(QString, intervals);
        QFETCH(QString, quantities);
        QFETCH(QString, prices);
        QFETCH(QString, stamp);
        QFETCH(QDateTime, now);
        QFETCH(double, quantity);
        QFETCH(double, price);
        SaleFixture sale;
        QVERIFY(sale.isValid());
        QVERIFY(addItems(sale));
        const QList<QPair<QString, QString>> lists = {
            {"multi-interval", intervals}, {"multi-quantity", quantities}, {"multi-price", prices}};
        for (const auto &list : lists) {
            // An empty column gets no property row at all, so the item falls back to the default
            // charging.
            if (!list.second.isEmpty())
                QVERIFY(sale.db().exec(QStringLiteral("INSERT INTO item_property (item_id, name, value) VALUES "
                                                      "(17, '%1', '%2')").arg(list.first, list.second)));
        }
        ItemSimpleSearchForm panel;
        keepLine(panel);
        // The clock is set before the ticket is entered, because the charge is worked out at
        // entry.
        TimeSource::setNow(now);
        // ticket() computes the letter for any stamp, so even the row with the impossible month
        // passes the letter check and reaches the charging.
        enter(panel, "code", ticket("17", stamp));
        QCOMPARE(panel.currentItem()->itemId(), 17u);
        QCOMPARE(panel.currentItem()->quantity(), quantity);
        QCOMPARE(panel.currentItem()->price(), price);
    }
};

QTEST_MAIN(TestItemEntry)
#include "tst_itementry.moc"
