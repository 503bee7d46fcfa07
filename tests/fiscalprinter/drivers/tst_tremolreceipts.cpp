// Tremol receipts, operators, items, tickets, reports and cash against
// the imitated device, on every model.
#include "Document.h"
#include "LogCapture.h"
#include "TremolRig.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Gives the data of the requests with this code in the order they were sent, repeats included. The
// list is empty when the code never went out, so first() on it needs a request to exist.
QList<QByteArray> dataOf(const TremolImitator &device, uchar code)
{
    QList<QByteArray> data;
    for (const auto &r : device.requestsOf(code))
        data << r.data;
    return data;
}

// Gives the device items 1 and 2 in tax groups 0 and 1. A receipt that sells them needs them there
// beforehand, because the sale command carries an item number and no name.
void stockDevice(TremolImitator &device)
{
    device.items.insert(1, {QStringLiteral("Kafa"), 1.50, 0});
    device.items.insert(2, {QStringLiteral("Sok"), 2.00, 1});
}

} // namespace

// Prints receipts, tickets and reports through the driver and compares the exact command codes and
// data the imitated device received, then the totals, cash and items it worked out from them. The
// helpers above stock the device and pick out the data for one code. Most receipts run on
// TremolFP05, which sends nothing by itself, with operator 3 entered beforehand where no operator
// change is wanted. rig.print returns true for a failed receipt as well, so the outcome is read
// from the signals, the fiscal number and the last error.
class TstTremolReceipts : public QObject
{
    Q_OBJECT

private slots:
    void receiptsPrintOnEveryModel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("codes");
        // Status, operator check, operator change, barcode, open, sales
        // (each with its price update and discount line), payment,
        // receipt number, close.
        const QString perSale = QStringLiteral("20 6a 4a 51 30 4b 32 37 4b 32 37 35 71 38");
        QTest::newRow("Tremol") << "Tremol" << perSale;
        QTest::newRow("FP03") << "TremolFP03" << perSale;
        // This model has checkItemPrice 1, so both price updates go out before the receipt is
        // opened. The others have 2 and send each update just before its sale.
        QTest::newRow("FP05") << "TremolFP05" << QStringLiteral("20 6a 4a 51 4b 4b 30 32 37 32 37 35 71 38");
        QTest::newRow("FP15") << "TremolFP15" << perSale;
    }

    void receiptsPrintOnEveryModel()
    {
        QFETCH(QString, model);
        QFETCH(QString, codes);
        TremolRig rig(model);
        QVERIFY(rig.fp);
        stockDevice(rig.device);
        QVERIFY(rig.settle());
        // Drops the start-up reads, so the codes compared below belong to the receipt alone.
        rig.device.requests.clear();

        FPReceipt receipt;
        // The total is 2 * 1.50 + 1 * 2.00 - 0.50 = 4.50. The payment is entered as 0, and the
        // device still has to end up with 4.50 paid.
        fillReceipt(receipt, 123, {{1, 2, 1.50, 0, 0, "Kafa"}, {2, 1, 2.00, 0.50, 0, "Sok"}}, {{0, 0}});
        QSignalSpy completed(&receipt, &FPReceipt::completed);
        QVERIFY(rig.print(receipt));
        QCOMPARE(completed.count(), 1);
        QCOMPARE(rig.device.codes(), codes);
        QCOMPARE(receipt.fiscalId(), 501);
        QCOMPARE(rig.device.receiptNumber, 501);
        QCOMPARE(rig.device.receiptTotal, 4.50);
        QCOMPARE(rig.device.receiptPaid, 4.50);
        // The receipt's own number 123 goes into the barcode, padded to five digits.
        QCOMPARE(dataOf(rig.device, 0x51), QList<QByteArray>{"P;4;5;00123"});
        // The device did not have this cashier as operator 3 yet, so the operator is written
        // before the receipt is opened in that operator's name.
        QCOMPARE(dataOf(rig.device, 0x4A), QList<QByteArray>{"3;Ana                 ;7542"});
        QCOMPARE(dataOf(rig.device, 0x30), QList<QByteArray>{"3;7542;0;1;2"});
        // The discount follows the colon as a negative amount. A sale without one still sends
        // 0.00.
        QCOMPARE(dataOf(rig.device, 0x32), (QList<QByteArray>{"+00001*2.000:0.00", "+00002*1.000:-0.50"}));
        // The percentage is worked out from the amount: 0.50 of 2.00 is 25 %. The line is printed
        // after a sale without a discount too.
        QCOMPARE(dataOf(rig.device, 0x37),
                 (QList<QByteArray>{"Popust u procentu 0.00%", "Popust u procentu -25.00%"}));
        // A price update leaves the name field blank and carries the number and the price.
        QCOMPARE(dataOf(rig.device, 0x4B).first(), QByteArray("00001;                    ;0000001.50;@"));
        // A quotation mark in place of the amount lets the payment take whatever is left to pay.
        QCOMPARE(dataOf(rig.device, 0x35), QList<QByteArray>{"0;1;\";1"});

        // The operator is now the cashier: no change, and the password the
        // device reports is the one the receipt opens with.
        rig.device.operators[3].password = QStringLiteral("1111");
        rig.device.requests.clear();
        FPReceipt second;
        fillReceipt(second, 124, {{1, 1, 1.50, 0, 0, "Kafa"}}, {{3, 1.50}});
        QVERIFY(rig.print(second));
        QCOMPARE(second.fiscalId(), 502);
        QVERIFY(rig.device.requestsOf(0x4A).isEmpty());
        QCOMPARE(dataOf(rig.device, 0x30), QList<QByteArray>{"3;1111;0;1;2"});
        QCOMPARE(rig.fp->knownOperatorPasswords().value(3), QStringLiteral("1111"));
    }

    // Payments of the same type are added up and sent from the highest type down. Here 1200 and
    // 300 of type 0 become 1500.00 and follow the 2500.50 of type 3, which the device knows as 1.
    void paymentsGoByTypeFromTheHighest_data()
    {
        QTest::addColumn<double>("change");
        QTest::addColumn<QList<QByteArray>>("payments");
        QTest::newRow("no change: the last takes the rest")
            << 0.0 << QList<QByteArray>{"1;1;0002500.50;1", "0;1;\";1"};
        // With change to give back, the last payment cannot simply take the rest, so its amount is
        // written out.
        QTest::newRow("change: the last names its amount")
            << 100.0 << QList<QByteArray>{"1;1;0002500.50;1", "0;1;0001500.00;1"};
    }

    void paymentsGoByTypeFromTheHighest()
    {
        QFETCH(double, change);
        QFETCH(QList<QByteArray>, payments);
        TremolRig rig(QStringLiteral("TremolFP05"));
        rig.fp->setCheckItemPrice(0);
        rig.device.items.insert(9, {QStringLiteral("TV"), 4000.50, 0});
        rig.device.operators.insert(3, {QStringLiteral("Ana"), QStringLiteral("7542")});
        FPReceipt receipt;
        fillReceipt(receipt, 7, {{9, 1, 4000.50, 0, 0, "TV"}}, {{0, 1200}, {3, 2500.50}, {0, 300}});
        // The change sits on the last of the three entered payments, one of the two that are
        // merged, and must survive the merging.
        receipt.payments[2].change = change;
        QVERIFY(rig.print(receipt));
        QCOMPARE(receipt.fiscalId(), 501);
        QCOMPARE(dataOf(rig.device, 0x35), payments);
        QVERIFY(rig.device.requestsOf(0x4B).isEmpty()); // no price updates with checkItemPrice 0
    }

    // With format 1 the percentage goes into the sale itself, after a comma: 0.40 of 2 * 2.00 is
    // 10 %. No separate text line follows, and the device arrives at 4.00 - 0.40 = 3.60.
    void discountsAsPercentWithTheSecondFormat()
    {
        TremolRig rig(QStringLiteral("TremolFP05"));
        rig.fp->setCheckItemPrice(0);
        rig.fp->setDiscountFormat(1);
        stockDevice(rig.device);
        rig.device.operators.insert(3, {QStringLiteral("Ana"), QStringLiteral("7542")});
        FPReceipt receipt;
        fillReceipt(receipt, 8, {{2, 2, 2.00, 0.40, 0, "Sok"}}, {{0, 0}});
        QVERIFY(rig.print(receipt));
        QCOMPARE(dataOf(rig.device, 0x32), QList<QByteArray>{"+00002*2.000,-10.00"});
        QVERIFY(rig.device.requestsOf(0x37).isEmpty());
        QCOMPARE(rig.device.receiptTotal, 3.60);
    }

    // The one sale has price 0, so the receipt's total is 0. With printEmpty off it must end
    // without a single request, not even a status read.
    void emptyReceiptSkippedWhenAsked()
    {
        TremolRig rig(QStringLiteral("TremolFP05"));
        stockDevice(rig.device);
        QVERIFY(rig.settle());
        rig.device.requests.clear();
        rig.fp->setPrintEmpty(false);
        FPReceipt receipt;
        fillReceipt(receipt, 10, {{1, 1, 0, 0, 0, "Kafa"}}, {{0, 0}});
        QVERIFY(skippedUnprinted(rig.fp.data(), receipt));
        QVERIFY(rig.device.requests.isEmpty());
    }

    void aRefusedCommandFailsTheReceipt()
    {
        TremolRig rig(QStringLiteral("TremolFP05"));
        stockDevice(rig.device);
        rig.device.operators.insert(3, {QStringLiteral("Ana"), QStringLiteral("7542")});
        // The printer code is 0, so this is a plain refusal and not the paper case in which the
        // command is kept for a repeat.
        rig.device.scriptError(0x32, 0, 2);
        FPReceipt receipt;
        fillReceipt(receipt, 9, {{1, 1, 1.50, 0, 0, "Kafa"}}, {{0, 0}});
        QSignalSpy failed(&receipt, &FPReceipt::failed);
        QVERIFY(rig.print(receipt));
        QCOMPARE(failed.count(), 1);
        // No number may stay on a failed receipt, or it would pass for an issued one.
        QCOMPARE(receipt.fiscalId(), 0);
        QCOMPARE(receipt.lastError(),
                 QStringLiteral("Command Register Sale for item: 1, quantity 1, price 1.5, discount 0 (percent 0) (32) "
                                "received CMD error: Illegal command"));
        QVERIFY(rig.fp->queuedCommands().isEmpty());
        // The close was queued behind the refused sale and went with the rest of the queue.
        QVERIFY(rig.device.requestsOf(0x38).isEmpty());
    }

    void aSilentCloseIsRepeatedThenTheReceiptFails()
    {
        TremolRig rig(QStringLiteral("TremolFP05"));
        stockDevice(rig.device);
        rig.device.operators.insert(3, {QStringLiteral("Ana"), QStringLiteral("7542")});
        for (int i = 0; i < 4; ++i)
            rig.device.script(0x38, TremolImitator::Silence);
        FPReceipt receipt;
        fillReceipt(receipt, 10, {{1, 1, 1.50, 0, 0, "Kafa"}}, {{0, 0}});
        QSignalSpy failed(&receipt, &FPReceipt::failed);
        // Called directly and not through rig.print, because the test has to move time on between
        // the repeats.
        rig.fp->printReceipt(&receipt);
        for (int i = 1; i <= 4; ++i) {
            // The deadline runs from a sending, so the next request must have arrived before it is
            // passed; otherwise a step would be lost.
            QVERIFY(QTest::qWaitFor([&]() { return rig.device.requestsOf(0x38).size() == i; }));
            rig.passDeadline();
        }
        QVERIFY(QTest::qWaitFor([&]() { return failed.count() == 1; }));
        QCOMPARE(rig.device.requestsOf(0x38).size(), 4); // the command and its three repeats
        QCOMPARE(receipt.lastError(), QStringLiteral("Fiskalni stampac ne odgovara na komandu"));
    }

    // The total and the number have to be read ahead of the Z report, since closing the day resets
    // the total: the X report afterwards gives 0. Here the day holds 2 * 1.50 + 2.00 = 5.00.
    void zReportClosesTheDayWithTheTotalAndNumberReadBeforeIt()
    {
        TremolRig rig(QStringLiteral("TremolFP05"));
        stockDevice(rig.device);
        rig.device.operators.insert(3, {QStringLiteral("Ana"), QStringLiteral("7542")});
        FPReceipt receipt;
        fillReceipt(receipt, 11, {{1, 2, 1.50, 0, 0, "Kafa"}, {2, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        QVERIFY(rig.print(receipt));
        rig.device.requests.clear();

        QSignalSpy x(rig.fp.data(), &FiscalPrinter::xReportCompleted);
        QSignalSpy z(rig.fp.data(), &FiscalPrinter::zReportCompleted);
        rig.fp->zReport();
        const auto queued = rig.fp->queuedCommands();
        QCOMPARE(queued.size(), 3);
        // The Z report gets a full minute and no repeat, so silence ends in an error and not in a
        // second Z command.
        QCOMPARE(queued.last().timeout, quint16(60000));
        QCOMPARE(queued.last().retries, qint16(0));
        QVERIFY(rig.drain());
        QCOMPARE(rig.device.codes(), QStringLiteral("6e 6d 7c"));
        // The total read for the Z report is announced through the X signal too, so a listener
        // hears xReportCompleted without having asked for an X report.
        QCOMPARE(x.count(), 1);
        QCOMPARE(x.first().first().toDouble(), 5.0);
        QCOMPARE(z.count(), 1);
        QCOMPARE(z.first().at(0).toDouble(), 5.0);
        QCOMPARE(z.first().at(1).toInt(), 42);
        // Code 0x7C also serves the journal, so the device's own record is what shows that a Z
        // report was printed.
        QCOMPARE(rig.device.printedReports, QStringList{"Z"});

        rig.fp->xReport();
        QVERIFY(rig.drain());
        QCOMPARE(x.count(), 2);
        QCOMPARE(x.last().first().toDouble(), 0.0);
        // An X report must not look like the close of a day.
        QCOMPARE(z.count(), 1);
    }

    // The total and number reads succeed and the Z command alone stays silent. zReportCompleted
    // must then stay away, although both its values are known.
    void aZReportTheDeviceNeverAnswersFailsAndReceiptsGoOn()
    {
        TremolRig rig(QStringLiteral("TremolFP05"));
        stockDevice(rig.device);
        rig.device.operators.insert(3, {QStringLiteral("Ana"), QStringLiteral("7542")});
        rig.device.script(0x7C, TremolImitator::Silence);
        QSignalSpy z(rig.fp.data(), &FiscalPrinter::zReportCompleted);
        rig.fp->zReport();
        QVERIFY(QTest::qWaitFor([&]() { return rig.device.requestsOf(0x7C).size() == 1; }));
        // After 59000 ms of the 60000 the driver must still wait; the 1001 ms below take it past
        // the limit.
        rig.passDeadline(59000);
        QTest::qWait(120);
        QVERIFY(rig.fp->waitingResponse());
        rig.passDeadline(1001);
        QVERIFY(rig.drain());
        QCOMPARE(rig.fp->lastError(), QStringLiteral("Fiskalni stampac ne odgovara na komandu"));
        QCOMPARE(z.count(), 0);

        FPReceipt receipt;
        fillReceipt(receipt, 12, {{1, 1, 1.50, 0, 0, "Kafa"}}, {{0, 0}});
        QSignalSpy completed(&receipt, &FPReceipt::completed);
        // The failure must leave neither a waiting state nor queued commands, or this receipt
        // would not get through.
        QVERIFY(rig.print(receipt));
        QCOMPARE(completed.count(), 1);
    }

    // Queues the commands in one go and then checks codes and data by position, so a new call here
    // needs its entry at the same place in both lists.
    void reportAndCashCommands()
    {
        TremolRig rig(QStringLiteral("TremolFP05"));
        rig.device.cash = 200;
        const QDateTime from(QDate(2026, 1, 14), QTime(8, 0));
        const QDateTime to(QDate(2026, 1, 15), QTime(20, 0));
        rig.fp->sumReportByDate(from, to);
        rig.fp->detailReportByDate(from, to);
        rig.fp->sumReportByNumber(3, 7);
        rig.fp->detailReportByNumber(3, 7);
        rig.fp->printKlen(from, to);
        rig.fp->readKlen(from, to);
        rig.fp->lastReceiptCopy();
        rig.fp->withdraw(125.50);
        rig.fp->deposit(1000);
        rig.fp->openDrawer();
        rig.fp->printDiagnostic();
        rig.fp->sumReport(from, to);
        LogCapture log;
        // Refused as it is called: a warning is logged and nothing is queued, which is why 3b
        // appears just twice below.
        rig.fp->deposit(0);
        QVERIFY(log.contains(QtWarningMsg, "depozit 0"));
        QVERIFY(rig.drain());
        QCOMPARE(rig.device.codes(), QStringLiteral("7b 7a 79 78 7c 7c 3a 3b 3b 2a 22 7b"));
        // Times of day are dropped: 14 January 8:00 becomes 140126. J1 is the journal printed and
        // J0 the journal read. A withdrawal is a deposit with a minus sign, which takes one place
        // of the padding.
        const QList<QByteArray> expected = {"140126;150126", "140126;150126", "3;7", "3;7", "J1;D;140126;150126",
                                            "J0;D;140126;150126", "X", "1;7542;0;-000125.50", "1;7542;0;0001000.00",
                                            "", "", "140126;150126"};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(rig.device.requests.at(i).data, expected.at(i));
        // 200 - 125.50 + 1000 = 1074.50.
        QCOMPARE(rig.device.cash, 1074.50);
    }

    // An empty rate leaves a gap and does not move the later ones up: 7 % stays group 2. Closing
    // the gap would put items into the wrong tax group.
    void taxRatesKeepTheirGroups()
    {
        TremolRig rig;
        rig.device.taxRates = QStringList{"21.00%", "", "7.00%"};
        QVERIFY(rig.settle());
        QCOMPARE(rig.fp->taxModel()->groups(), (QList<int>{0, 2}));
        QCOMPARE(rig.fp->taxModel()->value(2), 7.0);
        rig.fp->setTaxRate(1, 10);
        // Setting a rate is not available on this model, and the caller learns of it through
        // lastError.
        QCOMPARE(rig.fp->lastError(), QStringLiteral("Komanda nije implementirana za ovaj model stampaca"));
    }

    void itemsAreProgrammedAndReadBack()
    {
        TremolRig rig(QStringLiteral("TremolFP05"));
        // The name holds the field separator, quotation marks and letters with accents, and is
        // longer than the device takes, so translation and cutting are tested together.
        const QString name = QStringLiteral("Čokolada; mliječna \"Milka\" sa lješnikom i grožđ");
        FPItem item;
        item.id = 17;
        item.name = name;
        item.price = 3.20;
        item.taxGroup = 1;
        rig.fp->setItem(item);
        // Looked up before drain, because a finished command leaves the queue.
        QCOMPARE(rig.fp->queuedCommands().first().timeout, quint16(1000));
        QVERIFY(rig.drain());
        const QByteArray data = dataOf(rig.device, 0x4B).value(0);
        // The translated name: 20 characters, then characters 21 to 32.
        const QByteArray expected = QByteArray("00017;Cokolada, mlijecna ';0000003.20;2;") + char(0x81)
                                    + QByteArray(";;Milka' sa lj;");
        QCOMPARE(data, expected);
        // The device puts both parts together again, with nothing lost or doubled at the join.
        QCOMPARE(rig.device.items.value(17).name, QStringLiteral("Cokolada, mlijecna 'Milka' sa lj"));
        QCOMPARE(rig.device.items.value(17).group, 1);

        LogCapture log;
        rig.fp->getItem(17);
        QVERIFY(rig.drain());
        QCOMPARE(dataOf(rig.device, 0x6B), QList<QByteArray>{"00017"});
        // The item read back is looked for in the log, the one place where this test can see it.
        QVERIFY(log.contains("Cokolada, mlijecna 'Milka' sa lj"));

        // Deleting all items goes first.
        rig.fp->openDrawer();
        rig.fp->deleteAllItems();
        // The drawer command was queued first, yet the deletion stands at the head of the queue.
        QCOMPARE(rig.fp->queuedCommands().first().data, QByteArray("00000;O761II              ;0000001.00;$"));
        QVERIFY(rig.drain());
        QVERIFY(rig.device.items.isEmpty());
    }

    void aShortItemReplyIsAnErrorNotAnItem()
    {
        TremolRig rig(QStringLiteral("TremolFP05"));
        // Two fields are too few for an item, and the answer must be reported instead of being
        // read past its end.
        rig.device.script(0x6B, TremolImitator::Reply, "17;Kafa");
        rig.fp->getItem(17);
        QVERIFY(rig.drain());
        QVERIFY(rig.fp->lastError().startsWith(QStringLiteral("Neispravan odgovor za artikal")));
    }

    void ticketsGoOutInTheOrderOfTheCalls()
    {
        TremolRig rig(QStringLiteral("TremolFP03"));
        // 23 characters and 40 more make 63, well over the 38 this model prints on a line.
        const QString longLine = QStringLiteral("Sto 4; konobar \"Marko\" ") + QString(40, QLatin1Char('x'));
        rig.fp->openTicket();
        rig.fp->printTicketText(QStringLiteral("Narudzba"));
        rig.fp->printTicketText(longLine);
        rig.fp->closeTicket();
        QVERIFY(rig.drain());
        QCOMPARE(rig.device.codes(), QStringLiteral("2e 37 37 2f"));
        QCOMPARE(rig.device.requests.first().data, QByteArray("1;7542"));
        const QByteArray cut = rig.device.requests.at(2).data;
        // Cut to the model's textSize without wrapping, so one call gives one line; the device
        // counts two lines for the two calls.
        QCOMPARE(cut.size(), 38);
        QVERIFY(cut.startsWith("Sto 4, konobar 'Marko' xxx"));
        QCOMPARE(rig.device.receiptLines.size(), 2);
    }

    // Both texts are fitted to the 16 places of this model's display. The amount 3 * 1.50 = 4.50
    // is padded on the left so that it stands at the right edge.
    void theCustomerDisplayShowsAmountAndName()
    {
        TremolRig rig(QStringLiteral("TremolFP03"));
        FPSale sale;
        sale.item = 1;
        sale.quantity = 3;
        sale.price = 1.50;
        sale.name = QStringLiteral("Čaj od nane i đumbira");
        rig.fp->displayFPSale(sale);
        rig.fp->clearDisplay();
        QVERIFY(rig.drain());
        QCOMPARE(rig.device.codes(), QStringLiteral("25 26 24"));
        QCOMPARE(rig.device.requests.at(0).data, QByteArray("            4.50"));
        // The cut comes after the translation: đ turns into the two letters "dj", which fill
        // places 15 and 16. Cutting first would let the text grow to 17.
        QCOMPARE(rig.device.requests.at(1).data, QByteArray("Caj od nane i dj"));
    }

    void passwordsNeverReachTheLog()
    {
        TremolRig rig(QStringLiteral("TremolFP05"));
        stockDevice(rig.device);
        // The driver and the device get different passwords, so it can be told which one a command
        // used: the receipt opens with the device's, the deposit goes with the driver's.
        rig.fp->setOperatorPassword(QStringLiteral("9182"));
        rig.device.operators.insert(3, {QStringLiteral("Ana"), QStringLiteral("6655")});
        rig.device.cashPassword = QStringLiteral("9182");
        // Capturing must begin before the first command, or passwords logged early would go
        // unnoticed.
        LogCapture log;
        log.setQuiet(true);
        FPReceipt receipt;
        fillReceipt(receipt, 13, {{1, 1, 1.50, 0, 0, "Kafa"}}, {{0, 0}});
        QVERIFY(rig.print(receipt));
        QCOMPARE(receipt.fiscalId(), 501);
        rig.fp->setUser(5, QStringLiteral("Marko"), QStringLiteral("4321"));
        rig.fp->deposit(10);
        rig.fp->openTicket();
        rig.fp->closeTicket();
        QVERIFY(rig.drain());
        // Shows that the passwords really went over the line, so a log without them means
        // something.
        QCOMPARE(dataOf(rig.device, 0x30), QList<QByteArray>{"3;6655;0;1;2"});
        QCOMPARE(dataOf(rig.device, 0x3B), QList<QByteArray>{"1;9182;0;0000010.00"});
        // The last two entries are passwords written as hex bytes, the form in which a dump of a
        // frame would show them.
        for (const char *secret : {"6655", "9182", "4321", "36 36 35 35", "39 31 38 32"})
            QVERIFY2(!log.contains(QString::fromLatin1(secret)), secret);
    }
    // Work left under way by a stopped program, read back from the device:
    // the status tells whether a receipt is open, 0x71 the last receipt's
    // number (asked alone, the number itself, not the next one).
    void lastReceiptAnswersForASaleLeftUnderWay()
    {
        TremolRig rig;
        QVERIFY(rig.settle());
        Document sale;
        // The reference is the device's last receipt number, taken before the sale is sent and
        // compared with later.
        QCOMPARE(rig.fp->receiptReference(&sale), QStringLiteral("500"));
        // The number has not moved past the reference, so no receipt came of the sale.
        QCOMPARE(rig.fp->findReceipt(&sale, QStringLiteral("500"), QDateTime()), Fiscalizer::ReceiptNotIssued);
        rig.device.receiptNumber = 501;
        rig.device.fiscalOpen = true;
        // The number has moved on, but a receipt is still open, so neither "issued" nor "not
        // issued" can be claimed.
        QCOMPARE(rig.fp->findReceipt(&sale, QStringLiteral("500"), QDateTime()), Fiscalizer::ReceiptUnknown);
        rig.device.fiscalOpen = false;
        QCOMPARE(rig.fp->findReceipt(&sale, QStringLiteral("500"), QDateTime()), Fiscalizer::ReceiptIssued);
        // The number found is also put on the document, so the sale can be completed without
        // printing it again.
        QCOMPARE(sale.fiscalId(), 501);
        // Shortens the wait for the silent device; the five scripted silences also cover repeats
        // of the status command.
        rig.fp->setReceiptTimeout(300);
        for (int i = 0; i < 5; ++i)
            rig.device.script(0x20, TremolImitator::Silence);
        // Silence has its own result, apart from ReceiptUnknown: the device told nothing, so the
        // caller must not take the sale as unprinted.
        QCOMPARE(rig.fp->findReceipt(&sale, QStringLiteral("500"), QDateTime()), Fiscalizer::ReceiptNoAnswer);
    }
};

QTEST_MAIN(TstTremolReceipts)
#include "tst_tremolreceipts.moc"
