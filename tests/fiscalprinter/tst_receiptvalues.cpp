/*
 * Checks the arithmetic and state of receipts, sale lines, device items, tax rates and commands
 * without a printer. The amount tests are table driven: a _data slot fills the columns, and the
 * slot of the same name runs once per row, taking its inputs with QFETCH and its expected results
 * through QTEST. The other slots change an object step by step and compare in between, so their
 * statements depend on the order they stand in.
 */
#include "FPItem.h"
#include "FPReceipt.h"
#include "FPSale.h"
#include "FiscalPrinterCommand.h"
#include "FiscalTaxModel.h"
#include "LogCapture.h"

#include <QSignalSpy>
#include <QtTest>

class TestReceiptValues : public QObject
{
    Q_OBJECT

private slots:
    void saleAmounts_data();
    void saleAmounts();
    void receiptTotals_data();
    void receiptTotals();
    void stateSignals();
    void clearEmitsOnlyChanges();
    void itemEquality();
    void taxTable();
    void taxInsertKeepsName();
    void commandDebugText();
};

void TestReceiptValues::saleAmounts_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("discountPrice");
    QTest::addColumn<double>("discountPercent");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("amount");
    // 1.005 has no exact double and is stored a little lower, so plain rounding of 100.4999...
    // cents would give 1.00; the half cent must still go up.
    QTest::newRow("half cent lifted") << 1.0 << 1.005 << 0.0 << 0.0 << 0.0 << 1.01;
    // -2.345 lies halfway between -2.35 and -2.34 and the higher one is expected, so a half goes
    // up on the number line, not away from zero.
    QTest::newRow("taken back rounds towards zero") << -1.0 << 2.345 << 0.0 << 0.0 << 0.0 << -2.34;
    QTest::newRow("fixed discount only") << 1.0 << 3.0 << 0.5 << 0.0 << 0.5 << 2.5;
    // 10 % of 0.05 is 0.005, which becomes 0.01 before it is taken off, so discount and amount
    // still add up to 0.05.
    QTest::newRow("percent rounded to cents") << 1.0 << 0.05 << 0.0 << 10.0 << 0.01 << 0.04;
    QTest::newRow("percent of three") << 3.0 << 1.10 << 0.0 << 10.0 << 0.33 << 2.97;
    // The fixed discount counts once per line, not per piece, and the percent is taken from the
    // full 20.00: 1.00 + 5 % of 20.00 = 2.00.
    QTest::newRow("both discounts") << 2.0 << 10.0 << 1.0 << 5.0 << 2.0 << 18.0;
    // Whole cents beyond 32 bits: no wrap to a negative amount.
    QTest::newRow("above 21 474 836.47") << 1.0 << 21474836.48 << 0.0 << 0.0 << 0.0 << 21474836.48;
    QTest::newRow("millions of litres") << 3000000.0 << 9.99 << 0.0 << 5.0 << 1498500.0 << 28471500.0;
    QTest::newRow("large refund") << -1.0 << 30000000.005 << 0.0 << 0.0 << 0.0 << -30000000.0;
}

void TestReceiptValues::saleAmounts()
{
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(double, discountPrice);
    QFETCH(double, discountPercent);
    FPSale sale;
    sale.item = 1;
    sale.quantity = quantity;
    sale.price = price;
    sale.discountPrice = discountPrice;
    sale.discountPercent = discountPercent;
    QTEST(sale.discount(), "discount");
    QTEST(sale.amount(), "amount");
}

void TestReceiptValues::receiptTotals_data()
{
    QTest::addColumn<QList<double>>("payments");
    QTest::addColumn<double>("paymentTotal");
    // A payment of 0 turns the sum into the receipt's total of 25, whatever else was paid; an
    // empty list, the last row, gives 0 instead.
    QTest::newRow("zero stands for the whole") << QList<double>{10, 0} << 25.0;
    QTest::newRow("sum") << QList<double>{10, 5} << 15.0;
    QTest::newRow("none") << QList<double>{} << 0.0;
}

void TestReceiptValues::receiptTotals()
{
    QFETCH(QList<double>, payments);
    FPReceipt receipt;
    // Has a price but no item set. A total of 125 instead of 2 x 12.5 = 25 would mean that this
    // line had been counted.
    FPSale text;
    text.name = QStringLiteral("samo tekst");
    text.quantity = 1;
    text.price = 100;
    FPSale sale;
    sale.item = 7;
    sale.quantity = 2;
    sale.price = 12.5;
    receipt.sales << text << sale;
    for (double received : payments) {
        FPPayment payment;
        payment.received = received;
        receipt.payments << payment;
    }
    // The text line counts nothing.
    QCOMPARE(receipt.total(), 25.0);
    QTEST(receipt.paymentTotal(), "paymentTotal");
}

void TestReceiptValues::stateSignals()
{
    FPReceipt receipt;
    QSignalSpy queued(&receipt, &FPReceipt::queuedChanged);
    QSignalSpy fiscalId(&receipt, &FPReceipt::fiscalIdChanged);
    receipt.setQueued(true);
    // Setting the value it already has must not emit again.
    receipt.setQueued(true);
    QCOMPARE(queued.count(), 1);
    receipt.setFiscalId(5);
    // takeFirst() also removes the record, so the next takeFirst() below gets the signal that
    // clear() sends.
    QCOMPARE(fiscalId.takeFirst().first().toInt(), 5);
    receipt.sales << FPSale();
    receipt.id = 9;
    // Moved away from its default of true, so that the last check proves clear() restores it.
    receipt.fiscal = false;
    receipt.clear();
    QCOMPARE(fiscalId.takeFirst().first().toInt(), 0);
    QCOMPARE(queued.last().first().toBool(), false);
    QVERIFY(receipt.sales.isEmpty());
    QCOMPARE(receipt.id, 0);
    QVERIFY(receipt.fiscal);
}

void TestReceiptValues::clearEmitsOnlyChanges()
{
    FPReceipt receipt;
    QSignalSpy queued(&receipt, &FPReceipt::queuedChanged);
    QSignalSpy printing(&receipt, &FPReceipt::printingChanged);
    QSignalSpy fiscalId(&receipt, &FPReceipt::fiscalIdChanged);
    QSignalSpy error(&receipt, &FPReceipt::lastErrorChanged);
    receipt.clear();
    QCOMPARE(queued.count() + printing.count() + fiscalId.count() + error.count(), 0);
    QVERIFY(receipt.fiscal);
}

void TestReceiptValues::itemEquality()
{
    FPItem device{5, 0, 1.0, 2, QStringLiteral("Hljeb")};
    FPItem wanted = device;
    wanted.price = 9.99; // the price is not part of the comparison
    QVERIFY(device == wanted);
    // Must exist before the unequal comparisons, since the comparison itself logs which field
    // differs.
    LogCapture log;
    wanted.name = QStringLiteral("Hljeb ");
    QVERIFY(device != wanted);
    QVERIFY(log.contains(QStringLiteral("naziv se razlikuje")));
    wanted = device;
    wanted.taxGroup = 0;
    QVERIFY(device != wanted);
    QVERIFY(log.contains(QStringLiteral("poreska stopa se razlikuje")));
    // Only the second value differs between these two items, and it alone decides presence. The
    // extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    QVERIFY(!(FPItem{3, 0, 0, 0, QString()}.isPresent()));
    QVERIFY((FPItem{3, 1, 0, 0, QString()}.isPresent()));
}

void TestReceiptValues::taxTable()
{
    FiscalTaxModel model;
    model.setTaxList({21, 7, 0});
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 4);
    const QStringList letters{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const QStringList percents{QStringLiteral("21.00"), QStringLiteral("7.00"), QStringLiteral("0.00")};
    // The position in the list becomes the key: column 0 shows it, column 1 shows it as a letter
    // counted from A (2 is C) but gives the bare number for editing, and column 2 shows the rate
    // with two decimals.
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(model.index(row, 0).data().toInt(), row);
        QCOMPARE(model.index(row, 1).data().toString(), letters.at(row));
        QCOMPARE(model.index(row, 1).data(Qt::EditRole).toInt(), row);
        QCOMPARE(model.index(row, 2).data().toString(), percents.at(row));
    }
    // An unknown key reads as 0.0, the same as a group with a rate of 0 %.
    QCOMPARE(model.value(9), 0.0);
    // Keys this large are character codes, not offsets from A: 1040 is the Cyrillic A, 65 the
    // Latin one. New keys are appended, not sorted, so 1040 stays in row 3 ahead of 65.
    model.insert(1040, 5);
    model.insert(65, 5);
    QCOMPARE(model.index(3, 1).data().toString(), QString(QChar(1040)));
    QCOMPARE(model.index(4, 1).data().toString(), QStringLiteral("A"));
    QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).isValid());
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.value(0), 0.0);
}

void TestReceiptValues::taxInsertKeepsName()
{
    FiscalTaxModel model;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.insert(3, 10.0, QStringLiteral("S"));
    // Key 3 exists, so its row changes in place with a single dataChanged, and leaving the name
    // out keeps the old one.
    model.insert(3, 20.0);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("D"));
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("20.00"));
    QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("S"));
    // A name outlives a new list of rates.
    model.setTaxList({1, 2, 3, 4});
    // Four rates take the keys 0 to 3, so key 3 is now in row 3.
    QCOMPARE(model.index(3, 3).data().toString(), QStringLiteral("S"));
}

void TestReceiptValues::commandDebugText()
{
    FiscalPrinterCommand command;
    QCOMPARE(command.timeout, quint16(1000));
    QCOMPARE(command.retries, qint16(5));
    command.name = QStringLiteral("Depozit");
    command.code = 0x46;
    command.data = QByteArray("1.5;A\x01");
    QString text;
    // The temporary QDebug is gone at the end of this statement, which leaves the text complete.
    // The unprintable byte 0x01 comes out as %01, while the dot and the semicolon stay as they
    // are.
    QDebug(&text) << command;
    QCOMPARE(text.trimmed(), QStringLiteral("Depozit(0x46) Podaci:1.5;A%01"));
}

QTEST_MAIN(TestReceiptValues)
#include "tst_receiptvalues.moc"
