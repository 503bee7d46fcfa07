// The HCP driver against the imitated printer: the command cycle with its
// acknowledgements, repeats and damaged replies, receipts, reports, tax
// rates and item programming.
#include "FixedClock.h"
#include "HCPBest.h"
#include "HcpFrame.h"
#include "HcpImitator.h"
#include "Item.h"
#include "ItemModel.h"
#include "LogCapture.h"
#include "MasterFixture.h"
#include "ReceiptFixture.h"
#include "TimeSource.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The driver wired to the imitated printer, both in the test's thread;
// reply windows run on the pinned program clock.
struct HcpRig
{
    // The signals are joined before selfInit(), so whatever the driver sends from then on reaches
    // the device. Articles 5 and 7 are the ones the device knows at the start; a test that sells
    // another number gets a refusal.
    HcpRig()
    {
        fp.setObjectName(QStringLiteral("HCP"));
        QObject::connect(&fp, &HCPBest::sent, &device, &HcpImitator::write);
        QObject::connect(&device, &HcpImitator::received, &fp, &HCPBest::read);
        fp.selfInit();
        device.prices.insert(5, 2.00);
        device.prices.insert(7, 1.50);
    }

    // Finished means both that nothing is queued and that no reply is awaited. The timeout is real
    // time and does not depend on the pinned clock, so a command waiting for its reply window to
    // run out does not finish here unless the test moves the clock.
    bool drain(int timeoutMs = 10000)
    {
        return QTest::qWaitFor([this] { return fp.queuedCommands() == 0 && !fp.waitingResponse(); }, timeoutMs);
    }

    // Declared before the driver so that it is already in place when the driver is constructed,
    // and outlives it.
    FixedClock clock;
    HCPBest fp;
    HcpImitator device;
};

} // namespace

// Most tests build an HcpRig, script what the device does with the next command of a given code,
// start an operation and then look at both ends: signals and lastError() on the driver, and the
// recorded requests on the device. Commands are named by their hex code, such as 30 for a sale and
// 33 for a payment.
class TstHcpReceipts : public QObject
{
    Q_OBJECT

private slots:
    void construction()
    {
        HCPBest fp;
        QCOMPARE(fp.itemSize(), 30);
        QCOMPARE(fp.displaySize(), 16);
        QCOMPARE(fp.statusNames().size(), 8);
        QCOMPARE(fp.statusNames().value(7), QStringLiteral("Reklamna poruka"));
        // Until a reply has been read a status has no value, which is not the same as false.
        QCOMPARE(fp.statusValues().value(0), QVariant());
    }

    void receiptCompletesOnItsLastPayment()
    {
        HcpRig rig;
        FPReceipt receipt;
        // The line with number 0 is plain text and is not sent as a sale. The sales come to 2.5 x
        // 2.00 + 1.50 = 6.50, and the first payment covers 5.00 of it. The last payment has amount
        // 0 and is sent all the same.
        fillReceipt(receipt, 21, {{5, 2.5, 2.00, 0, 0, "Sok"}, {0, 1, 0, 0, 0, "Hvala"}, {7, 1, 1.50, 0, 0, "Voda"}},
                    {{3, 5.00}, {0, 0}});
        QSignalSpy completed(&receipt, &FPReceipt::completed);
        QVERIFY(printAndWait(&rig.fp, receipt, 10000));
        QCOMPARE(completed.count(), 1);
        // A driver with no number stored and none told by the device gives its first receipt the
        // number 2.
        QCOMPARE(receipt.fiscalId(), 2);
        QCOMPARE(rig.device.codes(), QStringLiteral("30 30 33 33"));
        QCOMPARE(rig.device.dataOf(0x30), (QList<QByteArray>{QByteArray::fromHex("05000000c4090000"),
                                                               QByteArray::fromHex("07000000e8030000")}));
        // 5.00 is 500, or 01F4, with payment kind 3 sent as 2; the second is amount 0 with kind 0
        // sent as 1.
        QCOMPARE(rig.device.dataOf(0x33),
                 (QList<QByteArray>{QByteArray::fromHex("f401000002"), QByteArray::fromHex("0000000001")}));
        QCOMPARE(rig.device.receiptsClosed, 1);
        // The host acknowledges each of the four replies.
        QCOMPARE(rig.device.acksFromHost, 4);

        // The next receipt takes the next number.
        FPReceipt second;
        fillReceipt(second, 22, {{7, 1, 1.50, 0, 0, "Voda"}}, {{0, 1.50}});
        QVERIFY(printAndWait(&rig.fp, second, 10000));
        QCOMPARE(second.fiscalId(), 3);
    }

    void deviceErrorFailsTheReceiptWithItsText()
    {
        HcpRig rig;
        FPReceipt receipt;
        // The device has no price for article 9, so it takes the first sale and refuses the
        // second.
        fillReceipt(receipt, 23, {{5, 1, 2.00, 0, 0, "Sok"}, {9, 1, 1.00, 0, 0, "Nepoznat"}}, {{0, 0}});
        QSignalSpy failed(&receipt, &FPReceipt::failed);
        // printAndWait() is true here although the receipt failed: it reports that printing came
        // to an end, not how.
        QVERIFY(printAndWait(&rig.fp, receipt, 10000));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(receipt.lastError(), QStringLiteral("Greska fiskalnog stampaca 18: Nepostojeći artikal. (Prodaja artikla)"));
        // No payment follows the refused sale; the rest of the receipt is taken out of the queue.
        QCOMPARE(rig.device.codes(), QStringLiteral("30 30"));
        QCOMPARE(rig.fp.queuedCommands(), 0);

        // A code without text still says which.
        rig.device.script(0x33, HcpImitator::Error, 77 + 100);
        FPReceipt second;
        fillReceipt(second, 24, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        QVERIFY(printAndWait(&rig.fp, second, 10000));
        // The place of the text stays empty, which leaves two blanks before the name of the
        // command.
        QCOMPARE(second.lastError(), QStringLiteral("Greska fiskalnog stampaca 177:  (Placanje)"));
    }

    void unansweredCommandIsRepeatedThenAbandoned()
    {
        HcpRig rig;
        LogCapture log;
        // One silence for each write that is expected. With fewer, a later repeat would be
        // answered and the command would not be abandoned.
        for (int i = 0; i < 6; ++i)
            rig.device.script(0x38, HcpImitator::Silence);
        rig.fp.test();
        // The pinned clock stands still, so the next write has to wait for the advance. 1001 ms is
        // enough to end one reply window; the advance after the sixth write leads to giving up
        // instead of a seventh.
        for (int write = 1; write <= 6; ++write) {
            QVERIFY(QTest::qWaitFor([&] { return rig.device.requests.size() == write; }));
            rig.clock.advance(1001);
        }
        QVERIFY(QTest::qWaitFor([&] { return log.contains(QtCriticalMsg, "Prekidam stampu"); }));
        QVERIFY(log.contains(QtCriticalMsg, "iz  6 pokusaja"));
        QCOMPARE(rig.device.requests.size(), 6);
        QCOMPARE(rig.fp.queuedCommands(), 0);
        QVERIFY(!rig.fp.waitingResponse());
    }

    void nakInsteadOfAckCostsTheTimeout()
    {
        HcpRig rig;
        LogCapture log;
        // The Z report has a longer window and a single attempt, so 10001 ms ends it for good.
        rig.device.script(0x58, HcpImitator::NakFrame);
        rig.fp.zReport();
        QVERIFY(QTest::qWaitFor([&] { return log.contains(QtWarningMsg, "NAK"); }));
        // Real time passes here while the program clock stands, so a driver that repeated at once
        // on NAK would show a second request.
        QTest::qWait(100);
        QCOMPARE(rig.device.requests.size(), 1);
        rig.clock.advance(10001);
        QVERIFY(rig.drain());
        QVERIFY(log.contains(QtCriticalMsg, "iz  1 pokusaja"));
        QCOMPARE(rig.device.requests.size(), 1);

        // With repeats left the repetition is taken.
        rig.device.script(0x20, HcpImitator::NakFrame);
        rig.fp.getTaxRates();
        // The first of these two requests is the Z report, so the count of 2 means that the tax
        // rate command has been written once.
        QVERIFY(QTest::qWaitFor([&] { return rig.device.requests.size() == 2; }));
        QTest::qWait(100);
        rig.clock.advance(1001);
        QVERIFY(rig.drain());
        // The script held one NAK only, so the repeat, the third request in all, gets the rates.
        QCOMPARE(rig.device.requests.size(), 3);
        QCOMPARE(rig.fp.taxModel()->rowCount(), 5);
    }

    void lineTroubleIsRecovered_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("logged");
        QTest::newRow("wait byte") << int(HcpImitator::Wait) << "Stampac poslao 'CEKAJ'";
        QTest::newRow("bad sum, then the repetition") << int(HcpImitator::BadSum) << "neispravnom sumom";
        QTest::newRow("noise before the frame") << int(HcpImitator::Noise) << "Odbaceni znakovi";
        QTest::newRow("two-byte length") << int(HcpImitator::LongLength) << QString();
    }

    void lineTroubleIsRecovered()
    {
        QFETCH(int, kind);
        QFETCH(QString, logged);
        HcpRig rig;
        LogCapture log;
        // The trouble is set on the payment, the command that completes the receipt, so a reply
        // lost there would leave the receipt without a result.
        rig.device.script(0x33, HcpImitator::ActionKind(kind));
        FPReceipt receipt;
        fillReceipt(receipt, 25, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 2.00}});
        QVERIFY(printAndWait(&rig.fp, receipt, 10000));
        QCOMPARE(receipt.fiscalId(), 2);
        // One sale and one payment: each trouble is overcome within the same exchange, without the
        // driver writing the command again.
        QCOMPARE(rig.device.requests.size(), 2);
        // The two-byte length is a regular form of reply, so that row has no message to look for.
        if (!logged.isEmpty())
            QVERIFY2(log.contains(logged), qPrintable(log.dump()));
        // The driver asks for the repetition with a NAK, and the device sends its reply again.
        if (kind == HcpImitator::BadSum)
            QCOMPARE(rig.device.naksFromHost, 1);
    }

    void reports()
    {
        HcpRig rig;
        rig.clock.set(QDateTime(QDate(2026, 12, 14), QTime(23, 50)));
        QSignalSpy z(&rig.fp, &FiscalPrinter::zReportCompleted);
        rig.fp.zReport();
        QVERIFY(rig.drain());
        QCOMPARE(z.count(), 1);
        QCOMPARE(z.at(0).at(0).toDouble(), 0.0);
        // When the device tells no figures, the total is 0 and the report number is made from the
        // program clock: year, month and day run together.
        QCOMPARE(z.at(0).at(1).toInt(), 20261214);

        // A device that tells its figures is believed.
        rig.device.zFigures = true;
        rig.device.dayTotal = 123.45;
        rig.fp.zReport();
        QVERIFY(rig.drain());
        QCOMPARE(z.count(), 2);
        QCOMPARE(z.at(1).at(0).toDouble(), 123.45);
        QCOMPARE(z.at(1).at(1).toInt(), 42);

        const QDateTime from(QDate(2000, 1, 1), QTime(0, 0, 1));
        rig.fp.detailReportByDate(from, from.addSecs(1));
        rig.fp.xReportInfo();
        rig.fp.setDateTime();
        QVERIFY(rig.drain());
        QCOMPARE(rig.device.codes(), QStringLiteral("58 58 5a 59 01"));
        // Two 8-byte times in milliseconds from the start of 2000: 1000 is 03E8 and 2000 is 07D0,
        // low byte first.
        QCOMPARE(rig.device.dataOf(0x5A).first(), QByteArray::fromHex("e803000000000000d007000000000000"));
        // An exact comparison works because the program clock is pinned and gives the same time
        // now as when the command was built.
        QCOMPARE(rig.device.dataOf(0x01).first(), HcpFrame::pointInTime(TimeSource::now()));
    }

    void unavailableOperationsSaySo()
    {
        HcpRig rig;
        const QList<std::function<void()>> calls = {
            [&] { rig.fp.deposit(10); },          [&] { rig.fp.withdraw(10); },
            [&] { rig.fp.openDrawer(); },         [&] { rig.fp.lastReceiptCopy(); },
            [&] { rig.fp.sumReportByNumber(1, 2); },
        };
        for (const auto &call : calls) {
            // Cleared before each call, so a message left by the previous operation cannot pass
            // for this one's.
            rig.fp.setLastError(QString());
            call();
            QCOMPARE(rig.fp.lastError(), QStringLiteral("Komanda nije implementirana za ovaj model stampaca"));
        }
        QCOMPARE(rig.fp.queuedCommands(), 0);
    }

    void taxRatesAndManualCommands()
    {
        HcpRig rig;
        rig.fp.getTaxRates();
        rig.fp.writeManualCommand(0x38);
        rig.fp.printText(QStringLiteral("Dobar dan"));
        QVERIFY(rig.drain());
        QCOMPARE(rig.fp.taxModel()->rowCount(), 5);
        // The length is given because the data starts with a zero byte, which would end a C
        // string. The literal is in two parts because D is a hex digit and would be read as part
        // of the FF escape.
        QCOMPARE(rig.device.dataOf(0x1A).first(), QByteArray("\x00\xff" "Dobar dan", 11));

        LogCapture log;
        // Three bytes instead of ten: one rate and half of the next.
        rig.device.taxData = QByteArray::fromHex("3408bc");
        rig.fp.getTaxRates();
        QVERIFY(rig.drain());
        QVERIFY(rig.fp.lastError().startsWith(QStringLiteral("Neispravan odgovor poreskih stopa")));
    }

    // A fiscal id is never handed out twice, across restarts of the
    // driver too; a number the device tells is taken as it is.
    void receiptNumbersSurviveARestart_data() { DbFixture::addEngineRows(); }

    void receiptNumbersSurviveARestart()
    {
        MasterFixture db(DbFixture::engineOfRow());
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        // The last receipt number is stored as a property of object 7, the id each driver below is
        // given. The word group is an SQL keyword and has to be quoted.
        QVERIFY(db.exec(QStringLiteral(
            "INSERT INTO object (id, path, `group`, class, name) VALUES (7, '/fp', 'fp', 'HCPBest', 'fp')")));
        QList<int> ids;
        for (int start = 0; start < 2; ++start) {
            // A new rig for each pass stands for the restart: the driver keeps nothing in memory,
            // so the count can go on only from the database.
            HcpRig rig;
            rig.fp.setId(7);
            for (int n = 0; n < 2; ++n) {
                FPReceipt receipt;
                fillReceipt(receipt, 30 + n, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
                QSignalSpy completed(&receipt, &FPReceipt::completed);
                QVERIFY(printAndWait(&rig.fp, receipt, 10000));
                QCOMPARE(completed.count(), 1);
                ids << receipt.fiscalId();
            }
        }
        // Two receipts per start: 2 and 3, then 4 and 5 from the stored number, with no gap and no
        // number repeated.
        QCOMPARE(ids, (QList<int>{2, 3, 4, 5}));
        QCOMPARE(db.cli(QStringLiteral("SELECT value FROM object_property WHERE object_id = 7 AND name = 'lastReceiptId'")),
                 QStringList{"5"});

        // The device's own number wins, and the count goes on from it.
        HcpRig rig;
        rig.fp.setId(7);
        rig.device.receiptFigures = true;
        FPReceipt told;
        fillReceipt(told, 40, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        QVERIFY(printAndWait(&rig.fp, told, 10000));
        QCOMPARE(told.fiscalId(), 301);
        rig.device.receiptFigures = false;
        FPReceipt untold;
        fillReceipt(untold, 41, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        QVERIFY(printAndWait(&rig.fp, untold, 10000));
        // With no figures in the reply the driver counts on from the device's 301, not from its
        // own 5.
        QCOMPARE(untold.fiscalId(), 302);

        // A stored number that cannot be read gives out none: the receipt
        // fails before anything is printed.
        QVERIFY(db.exec(QStringLiteral("ALTER TABLE object_property RENAME TO object_property_away")));
        HcpRig unread;
        unread.fp.setId(7);
        FPReceipt blind;
        fillReceipt(blind, 42, {{5, 1, 2.00, 0, 0, "Sok"}}, {{0, 0}});
        QSignalSpy failed(&blind, &FPReceipt::failed);
        QVERIFY(printAndWait(&unread.fp, blind, 10000));
        QCOMPARE(failed.count(), 1);
        QVERIFY2(blind.lastError().startsWith(QStringLiteral("Zadnji broj fiskalnog racuna nije procitan")),
                 qPrintable(blind.lastError()));
        // The number is read before the first sale is sent, so a failure there leaves nothing
        // begun on the device.
        QVERIFY(unread.device.requests.isEmpty());
        QVERIFY(db.exec(QStringLiteral("ALTER TABLE object_property_away RENAME TO object_property")));
    }

    // The device takes 32-bit figures: a larger one fails the receipt
    // before anything is sent, rather than arriving as another figure.
    void figuresBeyondTheDeviceFailTheReceipt_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("error");
        // 30000000.00 is 3000000000 hundredths, which would fit an unsigned 32-bit number but is
        // above 2147483647, the largest signed one.
        QTest::newRow("payment") << 2.00 << 30000000.0 << "Iznos 30000000.00 prevelik za fiskalni stampac";
        QTest::newRow("price") << 30000000.0 << 0.0 << "Cijena 30000000.00 prevelika za fiskalni stampac";
    }

    void figuresBeyondTheDeviceFailTheReceipt()
    {
        QFETCH(double, price);
        QFETCH(double, paid);
        QFETCH(QString, error);
        HcpRig rig;
        FPReceipt receipt;
        fillReceipt(receipt, 50, {{5, 1, price, 0, 0, "Sok"}}, {{0, paid}});
        QSignalSpy failed(&receipt, &FPReceipt::failed);
        QVERIFY(printAndWait(&rig.fp, receipt, 10000));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(receipt.lastError(), error);
        // The payment row counts most here: its sale is fine in itself, so the payments have to be
        // checked before the sale goes out.
        QVERIFY(rig.device.requests.isEmpty());
    }

    void itemsAreProgrammedWhenVerified()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY(db.exec(QStringLiteral(
            "INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'PDV 21', 21, 1);"
            "INSERT INTO item (id, type_id, tax_id, code, name, price, fiscal_id) VALUES (1, 1, 1, 'A1', 'Sok', 1.5, 123)")));
        // The cast does not check the type, and the line after it rules out only a missing row.
        Item *item = static_cast<Item *>(ItemModel::instance()->rowsById.value(1));
        QVERIFY(item);
        HcpRig rig;
        QSignalSpy verified(&rig.fp, &FiscalPrinter::itemVerified);
        rig.fp.verifyItem(item);
        QVERIFY(QTest::qWaitFor([&] { return verified.count() == 1; }));
        QCOMPARE(rig.device.codes(), QStringLiteral("0c"));
        // The device knows the article by its fiscal_id, 123, not by its row id, 1.
        QCOMPARE(rig.device.prices.value(123), 1.5);
        const FPItem fp = rig.fp.fpItem(item);
        // The name and tax group are taken from fpItem(), which gives the article in the form the
        // driver sends.
        QCOMPARE(rig.device.dataOf(0x0C).first(), HcpFrame::itemRecord(123, fp.name, fp.taxGroup, 1.5));

        // A refusal reports the item not programmed.
        QSignalSpy failed(&rig.fp, &FiscalPrinter::itemFailed);
        rig.device.script(0x0C, HcpImitator::Error, 19);
        // The item counts as verified by now. All items are deleted first so that the second
        // verifyItem() has to program it again and meets the scripted error.
        rig.fp.deleteAllItems();
        QVERIFY(rig.drain());
        rig.fp.verifyItem(item);
        QVERIFY(QTest::qWaitFor([&] { return failed.count() == 1; }));
        QCOMPARE(rig.fp.lastError(),
                 QStringLiteral("Greska fiskalnog stampaca 19: Baza artikala je puna. (Programiranje artikla 123 ")
                     + fp.name + QLatin1Char(')'));
    }
};

QTEST_MAIN(TstHcpReceipts)
#include "tst_hcpreceipts.moc"
