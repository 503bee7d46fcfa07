// Epson TM-T81F receipts, operators, payments, items, tax rates, reports,
// cash, tickets, display and journal against the imitated device.
#include "EpsonBytes.h"
#include "Document.h"
#include "EpsonRig.h"
#include "LogCapture.h"
#include "TaxModel.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Turns byte arrays into hex strings, so that a failed comparison prints readable values and the
// expected lists can be written as text.
QStringList hexes(const QList<QByteArray> &list)
{
    QStringList out;
    for (const QByteArray &b : list)
        out << QString::fromLatin1(b.toHex());
    return out;
}

// The 0x2E commands of the queue whose transaction type is `from` or above.
QStringList queuedTransactions(const EpsonTMT81F &fp, int from, int to)
{
    // Reads what the driver has queued and not what a device received, so it works without a rig.
    // Both ends of the range count. The empty check must come before at(0), and the quint8 cast
    // keeps types from 0x80 up from turning negative.
    QStringList out;
    for (const FiscalPrinterCommand &c : fp.queuedCommands())
        if (c.code == 0x2E && !c.data.isEmpty() && quint8(c.data.at(0)) >= from && quint8(c.data.at(0)) <= to)
            out << QString::fromLatin1(c.data.toHex());
    return out;
}


// Builds a 41-byte receipt status with the open flag always the opposite of the closed flag. The
// 21 zero bytes cover the amounts too, so the receipt amount reads as 0.00, and the receipt number
// lands at offset 29.
QByteArray status(int error, bool closed, int lastCommand, int number)
{
    return bigEndian(error, 2) + bigEndian(closed ? 0 : 0xFFFF, 2) + bigEndian(closed ? 0xFFFF : 0, 2) + bigEndian(lastCommand, 2)
           + QByteArray(21, '\0') + bigEndian(number, 4) + QByteArray(8, '\0');
}

using Payments = QList<QPair<int, double>>;

// The tax model the printer reads its rates from, without a database.
struct TaxesOfTheTest : TaxModel {
    using TaxModel::registerShared;
};

} // namespace

// Tests with an EpsonRig push commands through the imitated device, wait with drain() or print(),
// and then check what the device received and what the driver made of the answers. Tests with a
// bare EpsonTMT81F have nobody to answer, so they inspect the queue the driver built.
class TstEpsonReceipts : public QObject
{
    Q_OBJECT

private slots:
    void receiptPrintsWithItsFiscalNumber()
    {
        EpsonRig rig;
        FPReceipt receipt;
        // The total is 2 x 1.50 + 2.00 - 0.50 = 4.50, or 450 for the device. The last line, with
        // no item number and no price, produces no sale command.
        fillReceipt(receipt, 123, {{1, 2, 1.50, 0, 0, "Kafa"}, {2, 1, 2.00, 0.50, 0, "Sok"}, {0, 0, 0, 0, 0, "Hvala"}},
                    {{0, 0}});
        QSignalSpy completed(&receipt, &FPReceipt::completed);
        QVERIFY(rig.print(receipt));
        QCOMPARE(completed.size(), 1);
        // Operator check, login, open, two sales, the discount, payment, status.
        QCOMPARE(rig.device.codes(), QStringLiteral("1a 2a 2d 2e 2e 2e 2e 2c"));
        QCOMPARE(receipt.fiscalId(), 701);
        QCOMPARE(rig.device.receiptTotal, qint64(450));
        QCOMPARE(rig.device.receiptPaid, qint64(450));
        QCOMPARE(hexes(rig.device.dataOf(0x2A)), QStringList{"0003" + QString::fromLatin1(QByteArray("Ana").leftJustified(16).toHex()) + "0003"});
        // In the first sale 02 is the type, 00000001 the item, 07d0 the quantity 2000 in
        // thousandths, and the record ends in the price, 0x96 or 150. The discount of 0.50 follows
        // its sale as type 04 with 0x32. The payment amount is 0, yet the device books the full
        // 450.
        QCOMPARE(hexes(rig.device.dataOf(0x2E)),
                 (QStringList{"0200000001000007d0000000000096", "0200000002000003e80000000000c8", "0400000032",
                              "090000000000"}));

        // The device has the cashier now: no second login.
        FPReceipt second;
        // The same cashier is still checked with 0x1A, but the login 0x2A is left out because the
        // device's answer already names that operator.
        fillReceipt(second, 124, {{1, 1, 1.50, 0, 0, "Kafa"}}, {{3, 1.50}});
        // The device keeps its requests across receipts, so they are cleared to let codes() show
        // the next receipt alone.
        rig.device.requests.clear();
        QVERIFY(rig.print(second));
        QCOMPARE(second.fiscalId(), 702);
        QCOMPARE(rig.device.codes(), QStringLiteral("1a 2d 2e 2e 2c"));

        // A receipt without a cashier asks for no operator.
        FPReceipt third;
        fillReceipt(third, 125, {{2, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        // User id 0 means no cashier, so both the operator check and the login drop out.
        third.user.id = 0;
        rig.device.requests.clear();
        QVERIFY(rig.print(third));
        QCOMPARE(third.fiscalId(), 703);
        QCOMPARE(rig.device.codes(), QStringLiteral("2d 2e 2e 2c"));
    }

    // A positive amount is a discount, type 04, and a negative one a surcharge, type 03, both sent
    // without a sign. Percentages work alike with types 06 and 05, in hundredths: 10 becomes
    // 0x03e8 and -2.5 becomes 05 with 0xfa.
    void salesAndAdjustments()
    {
        EpsonTMT81F fp;
        // With 0 as the third argument the record ends after the quantity, 0x05dc or 1.5, and
        // carries no price.
        fp.registerSale(7, 1.5, 0);
        fp.registerSale(7, 1, 2.00, 1.50);
        fp.registerSale(7, 1, 2.00, -1.50);
        // An amount and a percentage are both given here, and the percentage wins: only type 06
        // follows the sale.
        fp.registerSale(7, 1, 2.00, 1.50, 10);
        fp.registerSale(7, 1, 2.00, 0, -2.5);
        QCOMPARE(queuedTransactions(fp, 2, 6),
                 (QStringList{"0200000007000005dc", "0200000007000003e80000000000c8", "0400000096",
                              "0200000007000003e80000000000c8", "0300000096", "0200000007000003e80000000000c8",
                              "06000003e8", "0200000007000003e80000000000c8", "05000000fa"}));
    }

    // Each row pays a receipt of 10.00. The type byte is 09 plus the payment type, so 0 gives 09,
    // 1 gives 0a and 3 gives 0c. An amount of 0 tells the device to take whatever is still unpaid.
    void paymentsAreGatheredByType_data()
    {
        QTest::addColumn<Payments>("payments");
        QTest::addColumn<double>("change");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("warning");
        using P = Payments;
        // With change, the amount handed over is sent, 20.00 or 0x07d0, and not the 10.00 due.
        QTest::newRow("cash with change") << P{{0, 20}} << 10.0 << QStringList{"0900000007d0"} << QString();
        // The card's 4.00 goes out as 0x0190. The cash that completes the total is sent as 0, so
        // the device works out the rest itself.
        QTest::newRow("card then cash takes the rest")
            << P{{1, 4}, {0, 6}} << 0.0 << QStringList{"0a0000000190", "090000000000"} << QString();
        QTest::newRow("paid already") << P{{0, 10}, {1, 5}} << 0.0 << QStringList{"090000000000"}
                                      << "Racun je vec placen, odbijeno placanje 5";
        QTest::newRow("card cut to the total") << P{{1, 15}} << 0.0 << QStringList{"0a0000000000"}
                                               << "Placanje 15 prihvaceno u iznosu od 10";
        // A zero payment counts as covering the total at once, so the 5 behind it is refused with
        // a warning and not sent.
        QTest::newRow("zero takes the rest") << P{{1, 0}, {0, 5}} << 0.0 << QStringList{"0a0000000000"}
                                             << "Racun je vec placen, odbijeno placanje 5";
        // The two payments of type 3 are joined, 2 + 1 = 3.00 or 0x012c, and keep the place of the
        // first one. The last type is sent as 0 and so takes the remaining 7.00, although the
        // receipt lists just 3.
        QTest::newRow("three kinds") << P{{3, 2}, {1, 3}, {3, 1}} << 0.0
                                     << QStringList{"0c000000012c", "0a0000000000"} << QString();
    }

    void paymentsAreGatheredByType()
    {
        // The alias is needed here: the comma inside QPair<int, double> would split the macro's
        // arguments.
        QFETCH(Payments, payments);
        QFETCH(double, change);
        QFETCH(QStringList, sent);
        QFETCH(QString, warning);
        LogCapture log;
        EpsonTMT81F fp;
        FPReceipt receipt;
        fillReceipt(receipt, 1, {{1, 1, 10.00, 0, 0, "Kafa"}}, payments);
        // The change is set on the last payment of the row, and it has to be there before
        // loadReceipt() turns the payments into commands.
        receipt.payments.last().change = change;
        fp.loadReceipt(&receipt);
        // loadReceipt() queues sales and payments together; types 9 to 16 pick out the payments.
        QCOMPARE(queuedTransactions(fp, 9, 16), sent);
        if (!warning.isEmpty())
            QVERIFY2(log.contains(QtWarningMsg, warning), qPrintable(log.dump()));
    }

    // The rows give 950 while the device's own next number is 701, so a receipt that ends with 950
    // proves that the number was read from this reply.
    void receiptStatusDecidesTheReceipt_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<QString>("error");
        QTest::newRow("closed") << status(0, true, 0x2E, 950) << true << QString();
        QTest::newRow("not closed") << status(0, false, 0x2E, 950) << false
                                    << "Fiskalni racun nije zatvoren na stampacu, iznos 0.00";
        // This reply reports an error and is not closed either; the error text is the one that
        // reaches the receipt.
        QTest::newRow("PLU not programmed") << status(13, false, 0x2E, 950) << false << "PLU nije programiran";
        // 40 of the 41 bytes: the receipt fails even though the closed flag and the number are
        // inside the part that arrived.
        QTest::newRow("one byte short") << status(0, true, 0x2E, 950).left(40) << false
                                        << "Nepotpun status racuna sa fiskalnog stampaca (40 bajtova)";
    }

    void receiptStatusDecidesTheReceipt()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, printed);
        QFETCH(QString, error);
        EpsonRig rig;
        rig.device.script(0x2C, EpsonImitator::Reply, reply);
        FPReceipt receipt;
        fillReceipt(receipt, 9, {{1, 1, 1.50, 0, 0, "Kafa"}}, {{0, 0}});
        QSignalSpy failed(&receipt, &FPReceipt::failed);
        // print() succeeds for failed receipts as well, so it says that the receipt has ended and
        // not how; fiscalId() and the failed signal tell the outcome.
        QVERIFY(rig.print(receipt));
        QCOMPARE(receipt.fiscalId(), printed ? 950 : 0);
        QCOMPARE(failed.size(), printed ? 0 : 1);
        // Compared by its beginning, which leaves room for further text behind the message.
        if (!printed)
            QVERIFY2(receipt.lastError().startsWith(error), qPrintable(receipt.lastError()));
        QVERIFY(rig.drain());
    }

    void refusedSaleFailsTheReceipt()
    {
        EpsonRig rig;
        FPReceipt receipt;
        // The device does not know item 99 and refuses its sale with code 0x000d, that is 13, the
        // code for an item that is not programmed.
        fillReceipt(receipt, 10, {{99, 1, 1.50, 0, 0, "Nepoznat"}, {1, 1, 1.50, 0, 0, "Kafa"}}, {{0, 0}});
        QVERIFY(rig.print(receipt));
        QCOMPARE(receipt.fiscalId(), 0);
        QCOMPARE(receipt.lastError(), QStringLiteral(" Komanda: 0x2E NIJE IZVRSENA, kod greske = 0x000d"));
        // The codes stop at the first sale. The second sale, the payment and the status command
        // are dropped with the queue, so nothing is added to a receipt that already failed.
        QCOMPARE(rig.device.codes(), QStringLiteral("1a 2a 2d 2e"));
        QVERIFY(rig.fp->queuedCommands().isEmpty());
    }

    // A sale left under way: the receipt status tells the last receipt's
    // number, one more than before the sale means the sale's receipt.
    void lastReceiptAnswersForASaleLeftUnderWay()
    {
        EpsonRig rig;
        // The reference is taken before a sale starts and holds the last receipt number as text;
        // asking for it costs one status command, 0x2C.
        QCOMPARE(rig.fp->receiptReference(nullptr), QStringLiteral("700"));
        QCOMPARE(rig.device.codes(), QStringLiteral("2c"));
        Document sale;
        // The device still reports 700, equal to the reference, so nothing was printed for this
        // sale. After the number moves to 701 the same question finds the receipt and stores that
        // number in the document.
        QCOMPARE(rig.fp->findReceipt(&sale, QStringLiteral("700"), QDateTime()), Fiscalizer::ReceiptNotIssued);
        rig.device.receiptNumber = 701;
        QCOMPARE(rig.fp->findReceipt(&sale, QStringLiteral("700"), QDateTime()), Fiscalizer::ReceiptIssued);
        QCOMPARE(sale.fiscalId(), 701);
    }

    // Both reports read the X information with 0x23 first and then print with 0x33, where 0000
    // means X and ffff means Z. The turnover in the signals comes from that first reply: 2 x 1.50
    // + 2.00 = 5.00.
    void reportsCloseTheDay()
    {
        EpsonRig rig;
        QSignalSpy xs(rig.fp.data(), &FiscalPrinter::xReportCompleted);
        QSignalSpy zs(rig.fp.data(), &FiscalPrinter::zReportCompleted);
        FPReceipt receipt;
        fillReceipt(receipt, 11, {{1, 2, 1.50, 0, 0, "Kafa"}, {2, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        QVERIFY(rig.print(receipt));
        rig.device.requests.clear();
        rig.fp->xReport();
        QVERIFY(rig.drain());
        QCOMPARE(rig.device.codes(), QStringLiteral("23 33"));
        QCOMPARE(xs.size(), 1);
        QCOMPARE(xs.at(0).at(0).toDouble(), 5.00);
        // An X report leaves the Z number at 12, and the Z report after it announces 13, the
        // number of the closure just made.
        QCOMPARE(rig.fp->currentZNumber(), 12);
        rig.fp->zReport();
        QVERIFY(rig.drain());
        QCOMPARE(hexes(rig.device.dataOf(0x33)), (QStringList{"0000", "ffff"}));
        QCOMPARE(zs.size(), 1);
        QCOMPARE(zs.at(0).at(0).toDouble(), 5.00);
        QCOMPARE(zs.at(0).at(1).toInt(), 13);
        QCOMPARE(rig.device.zNumber, 13);
        // A short X information fails the report that depends on it.
        rig.device.script(0x23, EpsonImitator::Reply, QByteArray(100, '\0'));
        rig.fp->zReport();
        QVERIFY(rig.drain());
        QCOMPARE(zs.size(), 1);
        QCOMPARE(rig.device.zNumber, 13);
        QVERIFY(rig.fp->lastError().startsWith("Nepotpun presjek stanja"));
    }

    void periodicReportsAndOtherCommands()
    {
        EpsonRig rig;
        LogCapture log;
        const QDateTime from(QDate(2026, 1, 1), QTime(0, 0));
        const QDateTime to(QDate(2026, 1, 31), QTime(23, 59));
        // None of these calls waits; they line up in the queue and drain() lets them run in order,
        // which is why codes() can be compared as one string.
        rig.fp->sumReportByDate(from, to);
        rig.fp->detailReportByDate(from, to);
        rig.fp->sumReportByNumber(1, 12);
        rig.fp->detailReportByNumber(3, 4);
        rig.fp->lastReceiptCopy();
        rig.fp->openDrawer();
        rig.fp->printLogo();
        rig.fp->getId();
        rig.fp->getPrinterModel();
        QVERIFY(rig.drain());
        QCOMPARE(rig.device.codes(), QStringLiteral("1f 1e 1d 1c 51 31 13 10 3c"));
        // Each date is day, month and year in BCD followed by a zero byte: 010126 00 and 310126
        // 00. The times of day are not sent. Reports by number carry two 4-byte numbers instead.
        QCOMPARE(hexes(rig.device.dataOf(0x1F)), QStringList{"0101260031012600"});
        QCOMPARE(hexes(rig.device.dataOf(0x1C)), QStringList{"0000000300000004"});
        // A reply to a command without a handler is logged as critical but is no failure:
        // lastError() stays empty and the queue goes on.
        QVERIFY(log.contains(QtCriticalMsg, " Komanda  13  nije obradjena"));
        QVERIFY(rig.fp->lastError().isEmpty());
    }

    // Both directions use command 0x14 with 01 in front of a signed 5-byte amount, so a withdrawal
    // is a deposit of -1234, written fffffffb2e. Equal sums in and out bring the drawer back to 0.
    void cashInAndOut()
    {
        EpsonRig rig;
        rig.fp->deposit(12.34);
        rig.fp->withdraw(12.34);
        QVERIFY(rig.drain());
        QCOMPARE(hexes(rig.device.dataOf(0x14)), (QStringList{"0100000004d2", "01fffffffb2e"}));
        QCOMPARE(rig.device.cash, qint64(0));
        // More out than in: refused, and what was queued behind it dropped.
        rig.fp->withdraw(1);
        // Queued behind a withdrawal that the device refuses; the drawer must stay shut, because
        // commands after a failed one may depend on it.
        rig.fp->openDrawer();
        QVERIFY(rig.drain());
        QCOMPARE(rig.fp->lastError(), QStringLiteral("Uplata/Isplata NIJE IZVRSENA"));
        QVERIFY(rig.device.requestsOf(0x31).isEmpty());
    }

    void itemsAreReadProgrammedAndDeleted()
    {
        EpsonRig rig;
        LogCapture log;
        FPItem item;
        item.id = 9;
        item.price = 3.20;
        item.taxGroup = 1;
        item.name = QString::fromUtf8("Čokolada € mliječna; \"velika\" 100g sa lješnicima");
        rig.fp->setItem(item);
        QVERIFY(rig.drain());
        const QByteArray sent = rig.device.dataOf(0x20).value(0);
        // The record holds 4 bytes of item number, 4 of price (0x0140 is 320), the group plus one,
        // 40 of name and 4 more: 4 + 4 + 1 + 40 + 4 = 53.
        QCOMPARE(sent.size(), 53);
        QCOMPARE(sent.left(9), QByteArray::fromHex("000000090000014002"));
        // The 40 characters are counted after translation. EUR takes three of them where the euro
        // sign was one, so the cut falls right behind "sa ".
        QCOMPARE(sent.mid(9, 40), QByteArray("Cokolada EUR mlijecna; \"velika\" 100g sa "));
        QCOMPARE(sent.right(4), QByteArray::fromHex("000003E8"));
        QCOMPARE(rig.device.items.value(9).price, qint64(320));
        QVERIFY(log.contains("Izvrseno RUCNO programiranje artikla fp:"));

        rig.fp->getItem(9);
        QVERIFY(rig.drain());
        QVERIFY(log.contains(QtWarningMsg, "Izvrseno RUCNO citanje artikla "));
        // Item 55 was never programmed, so the reply for an unknown item also has to finish its
        // command, or drain() would not succeed.
        rig.fp->getItem(55);
        QVERIFY(rig.drain());
        QCOMPARE(hexes(rig.device.dataOf(0x22)), (QStringList{"00000009", "00000037"}));

        rig.fp->deleteAllItems();
        QVERIFY(rig.drain());
        QCOMPARE(hexes(rig.device.dataOf(0x34)), QStringList{"00000002"});
        QVERIFY(rig.device.items.isEmpty());
    }

    // Follows the rates both ways: read from the device into the printer's tax model, then written
    // from a shared model and read back through the printer. A group is known by its position, so
    // a gap must not move the ones behind it.
    void taxRatesKeepTheirGroups()
    {
        EpsonRig rig;
        LogCapture log;
        rig.fp->getTaxRates();
        QVERIFY(rig.drain());
        QCOMPARE(rig.fp->taxModel()->value(0), 21.0);
        QCOMPARE(rig.fp->taxModel()->value(1), 7.0);
        QCOMPARE(rig.fp->taxModel()->groups().size(), 6);

        // No taxpayer number yet: it is read, nothing is programmed.
        rig.fp->setTaxRates();
        QVERIFY(rig.drain());
        QVERIFY(log.contains(QtCriticalMsg, "pib nije bio ucitan, pokusajte opet"));
        QVERIFY(rig.device.requestsOf(0x36).isEmpty());
        QCOMPARE(rig.fp->taxpayer(), QStringLiteral("02345678"));

        // A group without a rate keeps its place with 0.
        TaxesOfTheTest taxes;
        // The test's model has to be registered before setTaxRates(), which takes its rates from
        // the shared one.
        QVERIFY(TaxesOfTheTest::registerShared(&taxes));
        taxes.fiscalMap = {{0, 21.0}, {2, 10.0}, {5, 7.5}};
        rig.fp->setTaxRates();
        QVERIFY(rig.drain());
        // Groups 0, 2 and 5 become 0834, 03e8 and 02ee, that is 2100, 1000 and 750 hundredths,
        // with 0000 for the groups in between. The taxpayer number closes the record, padded on
        // the left to 13 characters.
        QCOMPARE(hexes(rig.device.dataOf(0x36)),
                 QStringList{"ffff" "0834" "0000" "03e8" "0000" "0000" "02ee" "ffffffffffff"
                             + QString::fromLatin1(QByteArray("     02345678").toHex())});
        QCOMPARE(rig.device.rates, (QList<int>{2100, 0, 1000, 0, 0, 750}));
        QCOMPARE(rig.fp->taxModel()->value(2), 10.0);
        // Group 1 held 7.0 after the first read; programming a set without it brings it to 0
        // instead of leaving the old rate.
        QCOMPARE(rig.fp->taxModel()->value(1), 0.0);

        // A tax-rate reply of the wrong length changes nothing.
        rig.device.script(0x19, EpsonImitator::Reply, QByteArray(17, '\0'));
        rig.fp->getTaxRates();
        QVERIFY(rig.drain());
        QVERIFY(log.contains("pogresni podaci za poreske stope"));
        QCOMPARE(rig.fp->taxModel()->value(2), 10.0);
    }

    void clockAndSummerTime()
    {
        EpsonRig rig;
        LogCapture log;
        rig.clock.set(QDateTime(QDate(2026, 1, 4), QTime(9, 7))); // a Sunday
        rig.fp->setDateTime();
        QVERIFY(rig.drain());
        // Day, month, year and the weekday, where Sunday is 01, followed by minutes and hours:
        // 09:07 is written 0709.
        QCOMPARE(hexes(rig.device.dataOf(0x3D)), QStringList{"04012601" "0709"});
        rig.fp->setDST(true);
        QVERIFY(rig.drain());
        QCOMPARE(hexes(rig.device.dataOf(0x39)), QStringList{"ffff"});
        // After the summer-time command 0x39 the driver reads the clock back with 0x3E, and that
        // reply supplies the date and season lines in the log.
        QCOMPARE(rig.device.codes(), QStringLiteral("3d 39 3e"));
        QVERIFY(log.contains(" Podeseno Ljetnje/Zimsko racunaje vremena"));
        QVERIFY(log.contains(" datum: "));
        QVERIFY(log.contains(" Zimsko vrijeme"));
    }

    void ticketDisplayAndJournal()
    {
        EpsonRig rig;
        rig.fp->openTicket();
        rig.fp->printTicketText("Hvala");
        rig.fp->closeTicket();
        QVERIFY(rig.drain());
        QCOMPARE(rig.device.codes(), QStringLiteral("18 2e 2f"));
        // A ticket line uses the sale command 0x2E with type 01, and its text is padded to 38
        // characters.
        QCOMPARE(rig.device.dataOf(0x2E).value(0), "\x01" + QByteArray("Hvala").leftJustified(38));
        // The device's paper may already hold earlier lines, so the last two are compared.
        QCOMPARE(rig.device.printed.mid(rig.device.printed.size() - 2),
                 (QStringList{QString("Hvala").leftJustified(38), "KRAJ TIKETA"}));

        FPSale sale;
        sale.name = QString::fromUtf8("Čaša soka");
        sale.price = 2.5;
        rig.fp->displayFPSale(sale);
        QVERIFY(rig.drain());
        // The display has 40 places: 35 for the name and 5 for the price, right-aligned. Clearing
        // it means writing 40 spaces.
        QCOMPARE(rig.device.display, QString("Casa soka").leftJustified(35) + " 2.50");
        rig.fp->clearDisplay();
        QVERIFY(rig.drain());
        QCOMPARE(rig.device.display, QString(40, ' '));

        QSignalSpy journal(rig.fp.data(), &FiscalPrinter::receivedKlen);
        const QDateTime from(QDate(2026, 1, 1), QTime(0, 0));
        const QDateTime to(QDate(2026, 1, 2), QTime(8, 30));
        // Journal commands are plain text and not frames: KLEN prints a period, SKLEN reads it
        // back, and a free command goes out unchanged. The expected list relies on the order of
        // these three calls.
        rig.fp->printKlen(from, to);
        rig.fp->readKlen(from, to);
        rig.fp->writeKlenCommand("INFO");
        // The journal text arrives outside the command replies, so the test waits for the signal
        // itself instead of calling drain().
        QTRY_COMPARE(journal.size(), 1);
        QCOMPARE(journal.at(0).at(0).toString(), QStringLiteral("RACUN 700\r\nRACUN 701\r\n"));
        QCOMPARE(rig.device.journalCommands,
                 (QStringList{"KLEN 2026-01-01T00:00:00 2026-01-02T08:30:00", "SKLEN 2026-01-01T00:00:00 2026-01-02T08:30:00",
                              "INFO"}));
    }
};

QTEST_MAIN(TstEpsonReceipts)
#include "tst_epsonreceipts.moc"
