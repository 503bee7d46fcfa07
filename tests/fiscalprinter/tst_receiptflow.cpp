#include "DialogAnswerer.h"
#include "FixedClock.h"
#include "ImitatedPrinter.h"
#include "LogCapture.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A receipt of one line per price, paid with the given amounts.
void fill(FPReceipt &receipt, int id, const QList<double> &prices, const QList<double> &payments)
{
    receipt.clear();
    receipt.id = id;
    int item = 0;
    for (double price : prices) {
        FPSale sale;
        sale.item = ++item;
        sale.quantity = 1;
        sale.price = price;
        sale.name = QStringLiteral("Artikal %1").arg(item);
        receipt.sales << sale;
    }
    for (double received : payments) {
        FPPayment payment;
        payment.received = received;
        payment.name = QStringLiteral("Gotovina");
        receipt.payments << payment;
    }
}

} // namespace

// The road of a receipt through the printer, one work cycle at a time,
// against the imitated device.
class TestReceiptFlow : public QObject
{
    Q_OBJECT

private slots:
    void completesWithDeviceNumber();
    void refusals_data();
    void refusals();
    void duplicateIdIsAnswered();
    void deviceErrorFailsAndNextReceiptGoesOn();
    void receiptTimeOut();
    void noTimeOutWhenZero();
    void unansweredCommandIsRetriedThenCancelled();
    void cancelAllKeepsQueuedReceipts();
    void missingReceiptNumberFails();
    void confirmation();
    void nonFiscalReceiptPrintsAsTicket();
    void preview();
};

void TestReceiptFlow::completesWithDeviceNumber()
{
    ImitatedPrinter fp;
    FPReceipt receipt;
    fill(receipt, 11, {2.5, 3.0}, {10});
    QSignalSpy completed(&receipt, &FPReceipt::completed);
    QSignalSpy failed(&receipt, &FPReceipt::failed);
    fp.printReceipt(&receipt);
    QVERIFY(receipt.queued());
    QCOMPARE(fp.receiptQueueSize(), 1);
    fp.runUntilIdle();
    QCOMPARE(completed.count(), 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(receipt.fiscalId(), 101);
    QVERIFY(!receipt.queued());
    QVERIFY(!receipt.printing());
    QCOMPARE(fp.sent.first(), QStringLiteral("Otvaranje racuna"));
    QCOMPARE(fp.sent.count(QStringLiteral("Prodaja")), 2);
    QCOMPARE(fp.sent.last(), QStringLiteral("Zatvaranje racuna"));
    QCOMPARE(fp.dayTotal, 5.5);
    fp.cycle();
    QVERIFY(!fp.busy());
}

void TestReceiptFlow::refusals_data()
{
    QTest::addColumn<int>("pendingReads");
    QTest::addColumn<bool>("fiscal");
    QTest::addColumn<QList<double>>("prices");
    QTest::addColumn<QList<double>>("payments");
    QTest::addColumn<QString>("error");
    const QList<double> ten{10.0};
    QTest::newRow("device not read yet") << int(FiscalPrinter::ReadVatNumber) << true << ten << QList<double>{10}
                                         << QStringLiteral("Fiskalni štampač nije inicijalizovan");
    QTest::newRow("shortfall rounds to nothing") << 0 << true << ten << QList<double>{9.996} << QString();
    QTest::newRow("short by half a cent") << 0 << true << ten << QList<double>{9.995}
                                          << QStringLiteral("Nedovoljno placanje 9.995 za iznos 10");
    QTest::newRow("short by a cent") << 0 << true << ten << QList<double>{9.99}
                                     << QStringLiteral("Nedovoljno placanje 9.99 za iznos 10");
    QTest::newRow("zero pays the whole") << 0 << true << ten << QList<double>{0} << QString();
    QTest::newRow("non-fiscal paid short") << 0 << false << ten << QList<double>{1} << QString();
    QTest::newRow("no sales") << 0 << true << QList<double>{} << QList<double>{0}
                              << QStringLiteral("Račun nema stavki, ne može se štampati");
}

void TestReceiptFlow::refusals()
{
    QFETCH(int, pendingReads);
    QFETCH(QString, error);
    ImitatedPrinter fp;
    fp.setPendingReads(pendingReads);
    FPReceipt receipt;
    QFETCH(QList<double>, prices);
    QFETCH(QList<double>, payments);
    fill(receipt, 3, prices, payments);
    QFETCH(bool, fiscal);
    receipt.fiscal = fiscal;
    QSignalSpy failed(&receipt, &FPReceipt::failed);
    fp.printReceipt(&receipt);
    if (error.isEmpty()) {
        QVERIFY(receipt.queued());
        QCOMPARE(failed.count(), 0);
        return;
    }
    QVERIFY(!receipt.queued());
    QCOMPARE(failed.count(), 1);
    QCOMPARE(receipt.lastError(), error);
    QCOMPARE(fp.lastError(), error);
}

void TestReceiptFlow::duplicateIdIsAnswered()
{
    ImitatedPrinter fp;
    FPReceipt first;
    FPReceipt second;
    fill(first, 7, {1}, {1});
    fill(second, 7, {2}, {2});
    QSignalSpy firstFailed(&first, &FPReceipt::failed);
    QSignalSpy secondFailed(&second, &FPReceipt::failed);
    LogCapture log;
    fp.printReceipt(&first);
    fp.printReceipt(&first); // the same receipt again: it is already on its way
    fp.printReceipt(&second);
    QCOMPARE(log.count(QtCriticalMsg, QStringLiteral("Račun već postoji u nizu za štampu...")), 2);
    QCOMPARE(firstFailed.count(), 0);
    QCOMPARE(secondFailed.count(), 1);
    QCOMPARE(fp.receiptQueueSize(), 1);

    // While it prints, another receipt of the same document is a second
    // receipt of one sale: refused, and the device prints one.
    fp.cycle();
    QVERIFY(first.printing());
    FPReceipt third;
    fill(third, 7, {1}, {1});
    QSignalSpy thirdFailed(&third, &FPReceipt::failed);
    fp.printReceipt(&third);
    QCOMPARE(thirdFailed.count(), 1);
    QVERIFY(!third.queued());
    const QString printing = QString::fromUtf8("Račun dokumenta 7 se već štampa, drugi račun nije poslat");
    QCOMPARE(third.lastError(), printing);
    QCOMPARE(fp.lastError(), printing);
    QSignalSpy firstCompleted(&first, &FPReceipt::completed);
    fp.runUntilIdle();
    QCOMPARE(firstCompleted.count(), 1);
    QCOMPARE(fp.sent.count(QStringLiteral("Otvaranje racuna")), 1);
    // A receipt of another document waits its turn as before.
    FPReceipt other;
    fill(other, 8, {1}, {1});
    fp.printReceipt(&other);
    QVERIFY(other.queued());
    fp.runUntilIdle();

    // Receipts without a document (id 0: the receipt intake's) are no one
    // sale's: one more while one of them prints waits its turn.
    FPReceipt intake;
    FPReceipt nextIntake;
    fill(intake, 0, {1}, {1});
    fill(nextIntake, 0, {2}, {2});
    QSignalSpy nextCompleted(&nextIntake, &FPReceipt::completed);
    fp.printReceipt(&intake);
    fp.cycle();
    QVERIFY(intake.printing());
    fp.printReceipt(&nextIntake);
    QVERIFY(nextIntake.queued());
    fp.runUntilIdle();
    QCOMPARE(nextCompleted.count(), 1);
}

void TestReceiptFlow::deviceErrorFailsAndNextReceiptGoesOn()
{
    ImitatedPrinter fp;
    fp.failCode = ImitatedPrinter::Payment;
    FPReceipt bad;
    FPReceipt good;
    fill(bad, 1, {4}, {4});
    fill(good, 2, {5}, {5});
    QSignalSpy badFailed(&bad, &FPReceipt::failed);
    QSignalSpy goodCompleted(&good, &FPReceipt::completed);
    fp.printReceipt(&bad);
    fp.printReceipt(&good);
    for (int i = 0; i < 20 && badFailed.isEmpty(); ++i)
        fp.cycle();
    QCOMPARE(badFailed.count(), 1);
    QCOMPARE(bad.fiscalId(), 0);
    QCOMPARE(bad.lastError(), QStringLiteral("Greska uredjaja: Placanje"));
    fp.failCode = 0;
    fp.runUntilIdle();
    QCOMPARE(goodCompleted.count(), 1);
    QCOMPARE(good.fiscalId(), 101);
}

void TestReceiptFlow::receiptTimeOut()
{
    FixedClock clock;
    ImitatedPrinter fp;
    fp.silent = true;
    fp.setReceiptTimeout(60000);
    // Each attempt waits longer than the receipt may take.
    FPReceipt receipt;
    fill(receipt, 5, {1}, {1});
    QSignalSpy failed(&receipt, &FPReceipt::failed);
    fp.printReceipt(&receipt);
    fp.cycle();
    QVERIFY(receipt.printing());
    clock.advance(59000);
    fp.cycle();
    QCOMPARE(failed.count(), 0);
    clock.advance(1000);
    LogCapture log;
    fp.cycle();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(receipt.lastError(), QStringLiteral("Isteklo vrijeme za stampu racuna"));
    QVERIFY(fp.queued().isEmpty());
    QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("Racun nije odstampan 5")));
}

void TestReceiptFlow::noTimeOutWhenZero()
{
    FixedClock clock;
    ImitatedPrinter fp;
    fp.silent = true;
    fp.setReceiptTimeout(0);
    FPReceipt receipt;
    fill(receipt, 5, {1}, {1});
    QSignalSpy failed(&receipt, &FPReceipt::failed);
    QSignalSpy armed(&fp, &FiscalPrinter::timeoutStarted);
    fp.printReceipt(&receipt);
    fp.cycle();
    clock.advance(3600 * 1000);
    fp.cycle(); // only a resend: the receipt waits for the driver
    QVERIFY(receipt.printing());
    QCOMPARE(failed.count(), 0);
    QCOMPARE(armed.count(), 0);
}

void TestReceiptFlow::unansweredCommandIsRetriedThenCancelled()
{
    FixedClock clock;
    ImitatedPrinter fp;
    fp.silent = true;
    fp.setReceiptTimeout(0);
    FPReceipt receipt;
    fill(receipt, 8, {1}, {1});
    QSignalSpy failed(&receipt, &FPReceipt::failed);
    fp.printReceipt(&receipt);
    fp.cycle();
    QCOMPARE(fp.sent.size(), 1);
    for (int attempt = 0; attempt < 4; ++attempt) {
        clock.advance(1001);
        fp.cycle();
    }
    QCOMPARE(fp.sent.size(), 5); // the command's five attempts
    QCOMPARE(failed.count(), 0);
    clock.advance(1001);
    fp.cycle();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(receipt.lastError(), QStringLiteral("Fiskalni stampac ne odgovara na komandu"));
    QVERIFY(fp.queued().isEmpty());
    QVERIFY(!fp.waitingResponse());
}

void TestReceiptFlow::cancelAllKeepsQueuedReceipts()
{
    ImitatedPrinter fp;
    fp.silent = true;
    FPReceipt first;
    FPReceipt second;
    fill(first, 1, {1}, {1});
    fill(second, 2, {2}, {2});
    QSignalSpy firstFailed(&first, &FPReceipt::failed);
    QSignalSpy secondCompleted(&second, &FPReceipt::completed);
    fp.printReceipt(&first);
    fp.printReceipt(&second);
    fp.cycle();
    QVERIFY(first.printing());
    fp.cancelAll();
    QCOMPARE(firstFailed.count(), 1);
    QVERIFY(second.queued());
    fp.silent = false;
    fp.runUntilIdle();
    QCOMPARE(secondCompleted.count(), 1);
}

void TestReceiptFlow::missingReceiptNumberFails()
{
    ImitatedPrinter fp;
    fp.reportsReceiptNumber = false;
    FPReceipt receipt;
    fill(receipt, 4, {1}, {1});
    QSignalSpy completed(&receipt, &FPReceipt::completed);
    QSignalSpy failed(&receipt, &FPReceipt::failed);
    fp.printReceipt(&receipt);
    fp.runUntilIdle();
    QCOMPARE(completed.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(receipt.fiscalId(), 0);
    QVERIFY(receipt.lastError().contains(QStringLiteral("nije prijavio broj racuna")));
}

void TestReceiptFlow::confirmation()
{
    ImitatedPrinter fp;
    fp.setConfirm(true);
    FPReceipt receipt;
    fill(receipt, 6, {12.3}, {0});
    QSignalSpy failed(&receipt, &FPReceipt::failed);
    DialogAnswerer::instance()->answer(QStringLiteral("receiptConfirmation"), QStringLiteral("noPrint"));
    fp.printReceipt(&receipt);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(receipt.lastError(), QStringLiteral("Korisnik nije potvrdio stampanje računa"));
    QCOMPARE(fp.lastError(), QStringLiteral("Simulacija greške računa"));

    DialogAnswerer::instance()->answer(QStringLiteral("receiptConfirmation"), QStringLiteral("print"));
    fp.printReceipt(&receipt);
    QVERIFY(receipt.queued());
    fp.runUntilIdle();

    // Nobody answers: the box closes by itself and the receipt is refused.
    fp.setConfirmTimeout(20);
    fill(receipt, 7, {1}, {0});
    QSignalSpy refused(&receipt, &FPReceipt::failed);
    fp.printReceipt(&receipt);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(receipt.lastError(), QStringLiteral("Korisnik nije potvrdio stampanje računa"));
}

void TestReceiptFlow::nonFiscalReceiptPrintsAsTicket()
{
    ImitatedPrinter fp;
    FPReceipt receipt;
    fill(receipt, 9, {2.5}, {5});
    receipt.sales[0].quantity = 2;
    receipt.sales[0].discountPrice = 1;
    receipt.fiscal = false;
    LogCapture log;
    QSignalSpy completed(&receipt, &FPReceipt::completed);
    fp.printReceipt(&receipt);
    fp.cycle();
    const QString expected = QStringLiteral(
        "Pripremljen nefiskalni blok\r\n"
        "Dokument: 9\r\n"
        "------------------------------\r\n"
        "Artikal 1\r\n"
        "               2 x 2.50 = 5.00\r\n"
        "                         -1.00\r\n"
        "------------------------------\r\n"
        "Ukupno:                   4.00\r\n"
        "------------------------------\r\n"
        "Gotovina:                 5.00\r\n"
        "Kusur:                    1.00\r\n");
    QVERIFY2(log.contains(expected), qPrintable(log.dump()));
    // The device answers the test command; the driver ends the ticket.
    fp.completeReceipt(true);
    QCOMPARE(completed.count(), 1);
    QCOMPARE(receipt.fiscalId(), 0);
}

void TestReceiptFlow::preview()
{
    ImitatedPrinter fp;
    fp.setTextSize(20);
    FPReceipt receipt;
    fill(receipt, 3, {1}, {1});
    receipt.returnId = 2;
    receipt.customerId = 4;
    receipt.customerName = QStringLiteral("Kupac d.o.o.");
    receipt.customerAddress = QStringLiteral("Njegoseva 1");
    receipt.customerCode = QStringLiteral("02000000");
    receipt.user.id = 1;
    receipt.user.name = QStringLiteral("Ana");
    const QStringList lines = fp.receiptPreview(&receipt).split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("Dokument: 3 -2)"));
    QVERIFY(lines.contains(QStringLiteral("Kupac: Kupac d.o.o.")));
    QVERIFY(lines.contains(QStringLiteral("PIB: 02000000")));
    QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("Prodavac: Ana"));
    QCOMPARE(lines.last(), QString());
}

QTEST_MAIN(TestReceiptFlow)
#include "tst_receiptflow.moc"
