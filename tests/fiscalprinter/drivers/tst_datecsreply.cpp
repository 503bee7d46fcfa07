// Reading the data of the device's replies, including short and garbled
// ones.
#include "DatecsReply.h"

#include <QtTest>

// Feeds literal reply bytes to the static parsers of DatecsReply and compares the decoded fields,
// with no device or link involved. Where a slot has a twin ending in _data, Qt Test runs the twin
// first and then the slot once per row, so each QFETCH must match a column's name and type. The
// other slots call the parsers directly. No state is shared between slots, so their order does not
// matter.
class TestDatecsReply : public QObject
{
    Q_OBJECT

private slots:
    void receiptNumber_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("number");
        QTest::newRow("two fields") << QByteArray("123,4567") << 4567;
        QTest::newRow("more fields") << QByteArray("1,88,extra") << 88;
        QTest::newRow("one field") << QByteArray("123") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
        // Zero and negative numbers come back as 0, just like a missing or unreadable field, so
        // callers have a single value to test for "no number".
        QTest::newRow("zero") << QByteArray("5,0") << 0;
        QTest::newRow("negative") << QByteArray("5,-3") << 0;
        QTest::newRow("not a number") << QByteArray("5,abc") << 0;
    }

    void receiptNumber()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, number);
        QCOMPARE(DatecsReply::receiptNumber(data), number);
    }

    void taxGroupAmounts()
    {
        // Nine fields carry a leading status field that is not an amount.
        QCOMPARE(DatecsReply::taxGroupAmounts("P,100,200,0,0,0,0,0,5"),
                 (QList<qint64>{100, 200, 0, 0, 0, 0, 0, 5}));
        // With just two fields nothing is dropped: the first one is already an amount.
        QCOMPARE(DatecsReply::taxGroupAmounts("100,250"), (QList<qint64>{100, 250}));
    }

    void report()
    {
        const DatecsReply::Report z = DatecsReply::report("15,98765");
        QVERIFY(z.valid);
        QCOMPARE(z.number, 15);
        // Amounts arrive as whole hundredths: 98765 / 100 = 987.65.
        QCOMPARE(z.total, 987.65);
        QVERIFY(!DatecsReply::report("15").valid);
        QVERIFY(!DatecsReply::report("").valid);
    }

    void payment_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<char>("state");
        QTest::addColumn<double>("amount");
        QTest::newRow("rest due") << QByteArray("D1250") << 'D' << 12.5;
        // The letter stays 'D' even with nothing left to pay, so the state has to be read together
        // with the amount.
        QTest::newRow("paid") << QByteArray("D0") << 'D' << 0.0;
        QTest::newRow("change") << QByteArray("R-350") << 'R' << -3.5;
        QTest::newRow("refused") << QByteArray("F") << 'F' << 0.0;
        // With no first byte to take the state from, it is char(0), which matches none of the
        // reply letters.
        QTest::newRow("empty") << QByteArray() << char(0) << 0.0;
    }

    void payment()
    {
        QFETCH(QByteArray, data);
        QFETCH(char, state);
        QFETCH(double, amount);
        const DatecsReply::Payment p = DatecsReply::payment(data);
        QCOMPARE(p.state, state);
        QCOMPARE(p.amount, amount);
    }

    void openReceipt_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("open");
        QTest::addColumn<double>("total");
        // The first field is the open flag; 1000 + 250 = 1250 hundredths, hence 12.50.
        QTest::newRow("open with sales") << QByteArray("1,1000,250,0") << true << 12.5;
        QTest::newRow("closed, amount left") << QByteArray("0,500") << false << 5.0;
        QTest::newRow("nothing") << QByteArray("0") << false << 0.0;
        QTest::newRow("empty") << QByteArray() << false << 0.0;
        // The sum of these two would overflow qint64, so the expected total is worked out in
        // double.
        QTest::newRow("amounts past any counter")
            << QByteArray("0,9223372036854775807,9223372036854775807") << false
            << 2 * 9223372036854775807.0 / 100.0;
    }

    void openReceipt()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, open);
        QFETCH(double, total);
        const DatecsReply::OpenReceipt r = DatecsReply::openReceipt(data);
        QCOMPARE(r.open, open);
        QCOMPARE(r.total, total);
    }

    void cash()
    {
        DatecsReply::Cash c = DatecsReply::cash("P,15000,20000,5000");
        QVERIFY(c.accepted && c.valid);
        QCOMPARE(c.cash, 150.0);
        // 200.00 in less 50.00 out.
        QCOMPARE(c.in - c.out, 150.0);
        c = DatecsReply::cash("P,15000");
        // Acceptance hangs on the leading P alone; valid also needs the amounts after it.
        QVERIFY(c.accepted && !c.valid);
        c = DatecsReply::cash("F");
        QVERIFY(!c.accepted);
        QVERIFY(!DatecsReply::cash("").accepted);
    }

    void item()
    {
        DatecsReply::Item i = DatecsReply::item("P,17,B,12.50,3.000,Kafa, espresso");
        QVERIFY(i.found);
        // Group letters become zero-based indexes, so B is 1.
        QCOMPARE(i.taxGroup, 1);
        QCOMPARE(i.price, 12.5);
        // The name is the last field and keeps its own commas.
        QCOMPARE(i.name, QByteArray("Kafa, espresso"));
        QVERIFY(!DatecsReply::item("N").found);
        QVERIFY(!DatecsReply::item("F").found);
        // Too few fields: found, but nothing read past the end.
        i = DatecsReply::item("P,");
        QVERIFY(i.found);
        QCOMPARE(i.name, QByteArray());
    }

    void operatorAndJournal()
    {
        // The name starts after the semicolon, not after a comma.
        QCOMPARE(DatecsReply::operatorName("P,3,7542;Ana Anić"), QByteArray("Ana Anić"));
        QCOMPARE(DatecsReply::operatorName(""), QByteArray());
        QByteArray line;
        QVERIFY(DatecsReply::journalLine("P,RACUN 12", &line));
        QCOMPARE(line, QByteArray("RACUN 12"));
        QVERIFY(!DatecsReply::journalLine("F", &line));
        // The space after a comma must not spoil the number.
        QCOMPARE(DatecsReply::taxRates("21.00, 7.00,0"), (QList<double>{21.0, 7.0, 0.0}));
    }
};

QTEST_GUILESS_MAIN(TestDatecsReply)
#include "tst_datecsreply.moc"
