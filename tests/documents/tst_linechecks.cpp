// A line's own checks: validation messages, the variant data it or a
// stock row still lacks, and whether two lines take the same stock.
#include "DocumentItem.h"
#include "FixedClock.h"
#include "Item.h"
#include "ItemStock.h"
#include "LinesFixture.h"

#include <QtTest>

#include <memory>

namespace {

// The moment the clock-dependent tests freeze with FixedClock. Dates in the rows are offsets from
// it, such as now.addDays(1), so a row gives the same result whatever day the test runs.
const QDateTime now(QDate(2026, 5, 20), QTime(10, 0, 0));

} // namespace

class TestLineChecks : public QObject
{
    Q_OBJECT

private:
    // Built once and shared by the tests. Flags set on its item 9 outlive a test function, so a
    // test that uses that item first sets the flags it needs.
    std::unique_ptr<LinesFixture> m_fixture;

private slots:
    void initTestCase()
    {
        m_fixture.reset(new LinesFixture(DbFixture::Sqlite));
        QVERIFY2(m_fixture->isValid(), qPrintable(m_fixture->error()));
    }
    void cleanupTestCase() { m_fixture.reset(); }

    void priceAndDiscount_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("discount");
        QTest::addColumn<bool>("priceError");
        QTest::addColumn<bool>("discountError");
        // Rate 0 item: amount = price × quantity.
        QTest::newRow("negative price") << -0.01 << 1.0 << 0.0 << true << false;
        QTest::newRow("price 0") << 0.0 << 1.0 << 0.0 << false << false;
        // The limit itself is allowed: a line may be discounted down to 0.
        QTest::newRow("discount equal to amount") << 10.0 << 1.0 << 10.0 << false << false;
        QTest::newRow("discount above amount") << 10.0 << 1.0 << 10.01 << false << true;
        // The amount is 10 × -1 = -10. A plain check of discount > amount would flag -2, so the
        // sign has to be taken into account. In the next row -10.5 is numerically below -10, yet
        // that is the one that fails.
        QTest::newRow("refund line with its discount") << 10.0 << -1.0 << -2.0 << false << false;
        QTest::newRow("refund discount above amount") << 10.0 << -1.0 << -10.5 << false << true;
    }
    void priceAndDiscount()
    {
        QFETCH(double, price);
        QFETCH(double, quantity);
        QFETCH(double, discount);
        QFETCH(bool, priceError);
        QFETCH(bool, discountError);
        std::unique_ptr<DocumentItem> line(LinesFixture::line(3, quantity, price));
        line->setValue("discount", discount);
        line->validate();
        QCOMPARE(line->error("price").isValid(), priceError);
        QCOMPARE(line->error("discount").isValid(), discountError);
        if (priceError)
            QCOMPARE(line->error("price").toString(), QStringLiteral("Neispravna cijena"));
        if (discountError)
            QCOMPARE(line->error("discount").toString(), QStringLiteral("Popust ne može biti veći od iznosa"));
        // Ties the line's overall state to these two fields: nothing else may report an error
        // here.
        QCOMPARE(line->hasErrors(), priceError || discountError);
    }

    // A row gives the item's flags and the whole error text expected: one message per failed
    // check, joined by line breaks in a fixed order.
    void variantMessages_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("dot");
        QTest::addColumn<QDateTime>("produced");
        QTest::addColumn<QString>("expected");
        QTest::newRow("size and colour") << int(Item::Size | Item::Color) << QString() << QDateTime()
                                         << QStringLiteral("Nije odabrana veličina\nNije odabrana boja");
        QTest::newRow("batch, serial, expiry")
            << int(Item::Batch | Item::Serial | Item::Expires) << QString() << QDateTime()
            << QStringLiteral("Nije unesena serija\nNije unesen serijski broj\nNije unesen ispravan datum isteka");
        // The flags are 0, so no date is asked for, but a date that is given is still checked
        // against the clock.
        QTest::newRow("made tomorrow, not required") << 0 << QString() << now.addDays(1)
                                                     << QStringLiteral("Datum proizvodnje ne može biti u budućnosti");
        QTest::newRow("made earlier today") << int(Item::Produced) << QString() << now.addSecs(-3600) << QString();
        QTest::newRow("production date missing") << int(Item::Produced) << QString() << QDateTime()
                                                 << QStringLiteral("Datum proizvodnje nije ispravan");
        QTest::newRow("DOT too short") << int(Item::DOT) << "123" << QDateTime()
                                       << QStringLiteral("Nije unesen ispravan DOT");
        // An empty DOT fails both the check for presence and the check for form, while "123" above
        // fails only the second.
        QTest::newRow("DOT missing") << int(Item::DOT) << QString() << QDateTime()
                                     << QStringLiteral("Nije unesen DOT\nNije unesen ispravan DOT");
        QTest::newRow("DOT given") << int(Item::DOT) << "2319" << QDateTime() << QString();
    }
    void variantMessages()
    {
        QFETCH(int, flags);
        QFETCH(QString, dot);
        QFETCH(QDateTime, produced);
        QFETCH(QString, expected);
        FixedClock clock(now);
        // The item is shared, so this replaces the flags left by the row before. It has to happen
        // before validate() reads them.
        LinesFixture::item(9)->setFlags(flags);
        std::unique_ptr<DocumentItem> line(LinesFixture::line(9, 1));
        line->setDot(dot);
        line->setProduced(produced);
        line->validate();
        // The variant messages share this one field. Where no error is set the text reads as
        // empty, which is what the passing rows expect.
        QCOMPARE(line->error("item_stock_id").toString(), expected);

        // Mending every cause clears all three errors.
        line->setSize("M");
        line->setColor("plava");
        line->setBatch("B");
        line->setSerial("S");
        line->setExpires(now.addDays(30));
        line->setProduced(now.addDays(-30));
        // The fields are filled whatever flags the row has, so the same steps mend each row.
        line->setDot("2319");
        line->validate();
        QVERIFY(!line->hasErrors());
        QVERIFY(line->errors().isEmpty());
    }

    void missingFlags()
    {
        FixedClock clock(now);
        Item *item = LinesFixture::item(9);
        item->setFlags(Item::Expires | Item::Produced);
        std::unique_ptr<DocumentItem> line(LinesFixture::line(9, 1));
        ItemStock stock;
        stock.setId(4);
        // 16 stands for the expiry date and 32 for the production date. The stock row has neither
        // yet, so 16 + 32 = 48.
        QCOMPARE(line->missingFlags(&stock), 48);
        // An expiry one second in the past counts as lacking, just like no date at all.
        stock.setExpires(now.addSecs(-1));
        stock.setProduced(now.addDays(-10));
        QCOMPARE(line->missingFlags(&stock), 16);
        // Expiry exactly at the clock's time is still accepted.
        stock.setExpires(now);
        QCOMPARE(line->missingFlags(&stock), 0);
        // A production date even one second ahead of the clock counts as lacking.
        stock.setProduced(now.addSecs(1));
        QCOMPARE(line->missingFlags(&stock), 32);

        // The line's own fields when no row is given; bits only for what
        // the item requires.
        item->setFlags(Item::Stock | Item::Size | Item::Serial | Item::DOT | Item::Batch | Item::Color);
        QCOMPARE(line->missingFlags(nullptr), 1 + 2 + 4 + 8 + 64 + 128);
        line->setItemStockId(4);
        line->setSize("L");
        line->setSerial("X");
        // Stock row, size and serial are now filled, which takes 1 + 2 + 8 = 11 off 207 and leaves
        // 196.
        QCOMPARE(line->missingFlags(nullptr), 4 + 64 + 128);
        item->setFlags(0);
        QCOMPARE(line->missingFlags(nullptr), 0);
    }

    void sameStock()
    {
        std::unique_ptr<DocumentItem> a(LinesFixture::line(1, 1));
        std::unique_ptr<DocumentItem> b(LinesFixture::line(1, 1));
        a->setItemStockId(5);
        b->setItemStockId(5);
        a->setSize("S");
        b->setSize("M");
        // Both lines name stock row 5 and that settles it: the different sizes do not matter.
        QVERIFY(a->sameStock(b.get()));
        b->setItemStockId(6);
        QVERIFY(!a->sameStock(b.get()));
        a->setItemStockId(0);
        b->setItemStockId(0);
        // With id 0 on both sides there is no stock row to go by, so the variant fields decide,
        // and S differs from M.
        QVERIFY(!a->sameStock(b.get()));
        b->setSize("S");
        a->setSerial("1");
        b->setSerial("2");
        // The sizes now match, and different serial numbers do not separate the lines.
        QVERIFY(a->sameStock(b.get()));
        b->setExpires(now);
        // The expiry date does count: one line has it and the other does not.
        QVERIFY(!a->sameStock(b.get()));
    }
};

QTEST_MAIN(TestLineChecks)
#include "tst_linechecks.moc"
