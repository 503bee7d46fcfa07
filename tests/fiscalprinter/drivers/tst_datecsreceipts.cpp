// Receipts end to end: each Datecs model against the imitated device,
// with the device's character sets checked against python's codecs, and
// the device's errors, silences and refusals.
#include "DatecsOracle.h"
#include "Document.h"
#include "DatecsRig.h"
#include "DatecsStatus.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "SerialFixture.h"
#include "SerialPort.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

QList<SaleLine> standardSales(const QString &name)
{
    return {
        {17, 2, 3.5, 0, 10, name},      // 7.00 less 10 %: 6.30
        {18, 1, 10, 1.5, 0, "Hljeb"},   // 10.00 less 1.50: 8.50
        {0, 0, 0, 0, 0, "Hvala na kupovini"},
    };
}

} // namespace

class TestDatecsReceipts : public QObject
{
    Q_OBJECT

private slots:
    void init() { TimeSource::reset(); }

    // The same receipt on every character set: its texts reach the device
    // in the model's encoding, its total reaches it whatever the model's
    // discount form, and it ends with the device's receipt number.
    void saleOnEveryModel_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("codes");
        QTest::newRow("FP700") << "FP700" << int(DatecsImitator::Latin) << "cp1250" << "Čaj šećer Đurđevak ž"
                               << "P0446558";
        QTest::newRow("FP550") << "FP550" << int(DatecsImitator::Latin) << "cp1250" << "Čaj šećer Đurđevak ž"
                               << "P0446558";
        QTest::newRow("FP600") << "FP600" << int(DatecsImitator::Cyrillic) << "cp1251" << "Ђорђе Јовић чај"
                               << "P0446558";
        QTest::newRow("FP700BiH") << "FP700BiH" << int(DatecsImitator::Bosnian) << "cp1250" << "Čaj šećer"
                                  << "P0k4k465578";
        QTest::newRow("DP55BiH") << "DP55BiH" << int(DatecsImitator::Bosnian) << "cp1250" << "Čaj šećer"
                                 << "P0k4k465578";
    }

    void saleOnEveryModel()
    {
        QFETCH(QString, className);
        QFETCH(int, model);
        QFETCH(QString, codec);
        QFETCH(QString, text);
        QFETCH(QString, codes);
        DatecsRig rig(className, DatecsImitator::Model(model));
        QVERIFY(rig.fp);
        rig.device.password = rig.fp->password();
        LogCapture log;
        FPReceipt receipt;
        QList<SaleLine> sales = standardSales("Kafa");
        sales[2].name = text;
        fillReceipt(receipt, 41, sales, {{0, 10}, {0, 5}, {3, 7}});
        QSignalSpy completed(&receipt, &FPReceipt::completed);
        QVERIFY(rig.print(receipt));
        QCOMPARE(completed.count(), 1);
        QCOMPARE(receipt.fiscalId(), 1001);
        QCOMPARE(rig.fp->lastReceiptId(), 1001);
        QCOMPARE(rig.device.codes(), codes);
        QCOMPARE(rig.device.dayTotal, qint64(1480));

        // The text line as python's codec writes it.
        const QList<QByteArray> python = DatecsOracle::run({DatecsOracle::encodeLine(codec, text)});
        QCOMPARE(python.size(), 1);
        QCOMPARE(rig.device.requestsOf('6').value(0).data, python.first());

        // Payments by type, the highest first; the password never in the log.
        const QList<DatecsImitator::Request> payments = rig.device.requestsOf('5');
        QCOMPARE(payments.size(), 2);
        const QByteArray tab = rig.fp->country() == "ME" ? "\t" : "";
        QCOMPARE(payments.at(0).data, tab + "D7.00");
        QCOMPARE(payments.at(1).data, tab + "P15.00");
        QVERIFY(log.contains("***"));
        QVERIFY2(!log.contains(rig.fp->password()), qPrintable(log.dump()));
    }

    void refundPaysWithoutAmounts()
    {
        DatecsRig rig("FP700");
        FPReceipt receipt;
        fillReceipt(receipt, 42, {{17, -1, 3.5, 0, 0, "Kafa"}}, {{1, 0}, {0, 0}});
        receipt.returnId = 77;
        receipt.payments[0].received = -2;
        receipt.payments[1].received = -1.5;
        // A refund is printed even though its total is not above zero.
        QVERIFY(rig.print(receipt));
        QCOMPARE(receipt.fiscalId(), 1001);
        QCOMPARE(rig.device.requestsOf('4').value(0).data, QByteArray("-17#3.50*-1.000"));
        const QList<DatecsImitator::Request> payments = rig.device.requestsOf('5');
        QCOMPARE(payments.size(), 2);
        QCOMPARE(payments.at(0).data, QByteArray("\tN"));
        QCOMPARE(payments.at(1).data, QByteArray("\tP"));
    }

    void emptyReceiptSkippedWhenAsked()
    {
        DatecsRig rig("FP700");
        rig.fp->setPrintEmpty(false);
        FPReceipt receipt;
        fillReceipt(receipt, 43, {{17, 1, 0, 0, 0, "Gratis"}}, {{0, 0}});
        // Nothing was printed: no number of an earlier receipt is stamped.
        QVERIFY(skippedUnprinted(rig.fp.data(), receipt));
        QVERIFY(rig.device.requests.isEmpty());
    }

    // What the status probe finds left in the device is put right first.
    void recoveryBeforeTheReceipt_data()
    {
        QTest::addColumn<bool>("fiscalOpen");
        QTest::addColumn<bool>("nonFiscalOpen");
        QTest::addColumn<bool>("clockSet");
        QTest::addColumn<QString>("codes");
        QTest::newRow("fiscal receipt left open") << true << false << true << "Pg9gP0458";
        QTest::newRow("ticket left open") << false << true << true << "P'P0458";
        QTest::newRow("clock not set") << false << false << false << "P=P0458";
    }

    void recoveryBeforeTheReceipt()
    {
        QFETCH(bool, fiscalOpen);
        QFETCH(bool, nonFiscalOpen);
        QFETCH(bool, clockSet);
        QFETCH(QString, codes);
        DatecsRig rig("FP700");
        rig.device.fiscalOpen = fiscalOpen;
        rig.device.receiptTotal = fiscalOpen ? 990 : 0;
        rig.device.nonFiscalOpen = nonFiscalOpen;
        rig.device.clockSet = clockSet;
        FPReceipt receipt;
        fillReceipt(receipt, 44, {{17, 1, 2, 0, 0, "Kafa"}}, {{0, 0}});
        QVERIFY(rig.print(receipt));
        QCOMPARE(receipt.fiscalId(), 1001);
        QCOMPARE(rig.device.codes(), codes);
        QCOMPARE(rig.device.dayTotal, qint64(200));
    }

    // Replies that do not end a receipt well fail it with a clear error.
    void failures_data()
    {
        QTest::addColumn<char>("code");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("close without number") << '8' << QByteArray("3") << "nije vratio broj racuna";
        QTest::newRow("close with number 0") << '8' << QByteArray("3,0") << "nije vratio broj racuna";
        QTest::newRow("payment refused") << '5' << QByteArray("F") << "Placanje nije izvrseno";
        QTest::newRow("open refused") << '0' << QByteArray() << "Ne moze se otvoriti fiskalni blok";
        QTest::newRow("amount left in device") << 'g' << QByteArray("0,500") << "NE MOZE SE PONISTITI IZNOS 5.00";
    }

    void failures()
    {
        QFETCH(char, code);
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        DatecsRig rig("FP700");
        rig.device.fiscalOpen = code == 'g';
        rig.device.script(code, DatecsImitator::Reply, reply);
        LogCapture log;
        FPReceipt receipt;
        fillReceipt(receipt, 45, {{17, 1, 2, 0, 0, "Kafa"}}, {{0, 0}});
        QSignalSpy failed(&receipt, &FPReceipt::failed);
        QVERIFY(rig.print(receipt));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(receipt.fiscalId(), 0);
        QVERIFY2(receipt.lastError().contains(error), qPrintable(receipt.lastError()));
        QVERIFY(rig.fp->queuedCommands().isEmpty());
        QVERIFY(!rig.fp->waitingResponse());
    }

    // The line loses or damages a reply once: the command is written
    // again under the same number and carried out once only.
    void lineTroubleOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("writes");
        QTest::addColumn<bool>("sameSequence");
        QTest::newRow("silence") << int(DatecsImitator::Silence) << 2 << true;
        QTest::newRow("lost reply") << int(DatecsImitator::LostReply) << 2 << true;
        QTest::newRow("bad check") << int(DatecsImitator::BadChecksum) << 2 << true;
        QTest::newRow("wrong sequence") << int(DatecsImitator::WrongSequence) << 2 << true;
        QTest::newRow("NAK") << int(DatecsImitator::Nak) << 2 << true;
        QTest::newRow("SYN") << int(DatecsImitator::Syn) << 1 << true;
        // A refusal is an answer: the command goes again as a new request.
        QTest::newRow("refused once") << int(DatecsImitator::Refuse) << 2 << false;
    }

    void lineTroubleOnce()
    {
        QFETCH(int, kind);
        QFETCH(int, writes);
        QFETCH(bool, sameSequence);
        FixedClock clock;
        DatecsRig rig("FP700");
        rig.device.script('4', DatecsImitator::ActionKind(kind));
        FPReceipt receipt;
        fillReceipt(receipt, 46, {{17, 1, 2, 0, 0, "Kafa"}}, {{0, 0}});
        QSignalSpy completed(&receipt, &FPReceipt::completed);
        rig.fp->printReceipt(&receipt);
        QTRY_VERIFY(!rig.device.requestsOf('4').isEmpty());
        // Nothing more happens until the reply deadline has passed.
        QTest::qWait(150);
        clock.advance(5001);
        QTRY_COMPARE(completed.count(), 1);
        const QList<DatecsImitator::Request> sales = rig.device.requestsOf('4');
        QCOMPARE(sales.size(), writes);
        QCOMPARE(sales.last().sequence == sales.first().sequence, sameSequence);
        QCOMPARE(rig.device.dayTotal, qint64(200));
        QCOMPARE(receipt.fiscalId(), 1001);
    }

    // A device that keeps refusing or stays silent fails the receipt after
    // a bounded number of writes; the queue is free for the next one.
    void persistentTroubleFails_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("refuses") << int(DatecsImitator::Refuse) << "Poslata komanda nije dozvoljena";
        QTest::newRow("silent") << int(DatecsImitator::Silence) << "Fiskalni stampac ne odgovara na komandu";
        QTest::newRow("NAKs") << int(DatecsImitator::Nak) << "Stampac ne razumije komandu";
    }

    void persistentTroubleFails()
    {
        QFETCH(int, kind);
        QFETCH(QString, error);
        FixedClock clock;
        DatecsRig rig("FP700");
        for (int i = 0; i < 10; ++i)
            rig.device.script('0', DatecsImitator::ActionKind(kind));
        FPReceipt receipt;
        fillReceipt(receipt, 47, {{17, 1, 2, 0, 0, "Kafa"}}, {{0, 0}});
        QSignalSpy failed(&receipt, &FPReceipt::failed);
        rig.fp->printReceipt(&receipt);
        for (int round = 0; round < 8 && failed.isEmpty(); ++round) {
            QTest::qWait(120);
            clock.advance(5001);
        }
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY2(receipt.lastError().contains(error), qPrintable(receipt.lastError()));
        QCOMPARE(rig.device.requestsOf('0').size(), 6);
        QVERIFY(rig.fp->queuedCommands().isEmpty());

        // The next receipt goes through.
        rig.device.clearScript();
        FPReceipt next;
        fillReceipt(next, 48, {{17, 1, 2, 0, 0, "Kafa"}}, {{0, 0}});
        QVERIFY(rig.print(next));
        QCOMPARE(next.fiscalId(), 1001);
    }

    void reportsAndCash()
    {
        DatecsRig rig("FP700");
        rig.device.dayTotal = 98765;
        rig.device.groupTotals[0] = 90000;
        rig.device.groupTotals[1] = 8765;
        QSignalSpy z(rig.fp.data(), &FiscalPrinter::zReportCompleted);
        QSignalSpy x(rig.fp.data(), &FiscalPrinter::xReportCompleted);
        rig.fp->xReportInfo();
        rig.fp->xReport();
        rig.fp->zReport();
        QVERIFY(rig.drain());
        QCOMPARE(x.count(), 1);
        QCOMPARE(x.first().at(0).toDouble(), 987.65);
        QCOMPARE(z.count(), 1);
        QCOMPARE(z.first().at(0).toDouble(), 987.65);
        QCOMPARE(z.first().at(1).toInt(), 11);
        QCOMPARE(rig.device.dayTotal, qint64(0));

        // Cash in and out wait for their answer.
        rig.fp->deposit(150);
        QCOMPARE(rig.device.cash, qint64(15000));
        QCOMPARE(rig.fp->lastError(), QString());
        rig.fp->withdraw(200);
        QCOMPARE(rig.device.cash, qint64(15000));
        QCOMPARE(rig.fp->lastError(), QStringLiteral("Depozit novca nije uspjesno izvšen"));
        rig.fp->deposit(0);
        QCOMPARE(rig.device.requestsOf('F').last().data, QByteArray());
    }

    void itemsAndJournal()
    {
        DatecsRig rig("FP700", DatecsImitator::Latin);
        FPItem item;
        item.id = 17;
        item.price = 0;
        item.taxGroup = 1;
        item.name = QStringLiteral("Čokolada, mliječna");
        rig.fp->setItem(item);
        QVERIFY(rig.drain());
        QCOMPARE(rig.device.items.value(17).price, qint64(100));
        // Read back, the name is the one sent.
        QCOMPARE(rig.fp->decodeItem("P,17,B,1.00,0.000," + rig.device.items.value(17).name).name, item.name);

        rig.device.journal = {"RACUN 1", "RACUN 2"};
        QSignalSpy lines(rig.fp.data(), &FiscalPrinter::receivedKlen);
        rig.fp->readKlen(QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
        QVERIFY(rig.drain());
        QCOMPARE(lines.count(), 2);
        QCOMPARE(lines.at(1).at(0).toString(), QStringLiteral("RACUN 2\n"));
        QCOMPARE(rig.device.requestsOf('w').first().data, QByteArray("R,A,010126000000,020126000000"));
    }

    void cyrillicItemReadBack()
    {
        DatecsRig rig("FP600", DatecsImitator::Cyrillic);
        FPItem item;
        item.id = 5;
        item.price = 12.5;
        item.taxGroup = 3;
        item.name = QStringLiteral("Ђевреци čaj");
        rig.fp->setItem(item);
        QVERIFY(rig.drain());
        const DatecsImitator::Item stored = rig.device.items.value(5);
        QCOMPARE(stored.group, QByteArray("\x80"));
        const FPItem back = rig.fp->decodeItem("P,5," + stored.group + ",12.50,0,0," + stored.name);
        QCOMPARE(back.id, 5);
        QCOMPARE(back.taxGroup, 3);
        QCOMPARE(back.price, 12.5);
        QCOMPARE(back.name, item.name);
    }

    void overPty()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        DatecsRig rig("FP700");
        QObject::disconnect(rig.fp.data(), nullptr, &rig.device, nullptr);
        QObject::disconnect(&rig.device, nullptr, rig.fp.data(), nullptr);
        SerialPort host;
        host.setAddress(pty.a());
        host.setBaudRate(115200);
        SerialPort line;
        line.setAddress(pty.b());
        line.setBaudRate(115200);
        host.start();
        line.start();
        QVERIFY(host.isOpen() && line.isOpen());
        QObject::connect(rig.fp.data(), &Datecs::sent, &host, &SerialPort::write);
        QObject::connect(&host, &SerialPort::received, rig.fp.data(), &Datecs::read);
        QObject::connect(&line, &SerialPort::received, &rig.device, &DatecsImitator::write);
        QObject::connect(&rig.device, &DatecsImitator::received, &line, &SerialPort::write);

        FPReceipt receipt;
        fillReceipt(receipt, 49, standardSales("Kafa"), {{0, 20}});
        QVERIFY(rig.print(receipt));
        QCOMPARE(receipt.fiscalId(), 1001);
        QCOMPARE(rig.device.dayTotal, qint64(1480));
        QVERIFY(rig.fp->bytesWritten > 0 && rig.fp->bytesRead > 0);
    }
    // Work left under way by a stopped program, read back from the device:
    // the fiscal transaction status names the last receipt and tells
    // whether one is open. One more than before the sale, with nothing
    // open, is the sale's receipt; a device that does not answer is asked
    // again later.
    void lastReceiptAnswersForASaleLeftUnderWay()
    {
        DatecsRig rig("FP700");
        QVERIFY(rig.fp);
        Document sale;
        QCOMPARE(rig.fp->receiptReference(&sale), QStringLiteral("1000"));
        QCOMPARE(rig.device.codes(), QStringLiteral("L"));
        QCOMPARE(rig.fp->findReceipt(&sale, QStringLiteral("1000"), QDateTime()), Fiscalizer::ReceiptNotIssued);
        // Left open on the device with nothing paid: cancelled there first,
        // so that finished later on the device it cannot become the sale's
        // receipt beside a second one; only then is the sale without one.
        rig.device.fiscalOpen = true;
        QCOMPARE(rig.fp->findReceipt(&sale, QStringLiteral("1000"), QDateTime()), Fiscalizer::ReceiptNotIssued);
        QVERIFY(!rig.device.fiscalOpen);
        QCOMPARE(rig.device.requestsOf('9').size(), 1);
        QVERIFY2(rig.fp->lastError().contains(QString::fromUtf8("poništen")), qPrintable(rig.fp->lastError()));
        // Open, whatever the count, it is not the sale's receipt.
        rig.device.fiscalOpen = true;
        rig.device.receiptNumber = 1001;
        QCOMPARE(rig.fp->findReceipt(&sale, QStringLiteral("1000"), QDateTime()), Fiscalizer::ReceiptUnknown);
        QVERIFY2(rig.fp->lastError().contains("otvoren"), qPrintable(rig.fp->lastError()));
        rig.device.fiscalOpen = false;
        QCOMPARE(rig.fp->findReceipt(&sale, QStringLiteral("1000"), QDateTime()), Fiscalizer::ReceiptIssued);
        QCOMPARE(sale.fiscalId(), 1001);
        rig.device.receiptNumber = 1003;
        QCOMPARE(rig.fp->findReceipt(&sale, QStringLiteral("1000"), QDateTime()), Fiscalizer::ReceiptUnknown);
        // Firmware whose status names no receipt cannot tell.
        rig.device.script('L', DatecsImitator::Reply, "0,0,0,0");
        QCOMPARE(rig.fp->findReceipt(&sale, QStringLiteral("1000"), QDateTime()), Fiscalizer::ReceiptUnknown);
        rig.fp->setReceiptTimeout(300);
        for (int i = 0; i < 5; ++i)
            rig.device.script('L', DatecsImitator::Silence);
        QCOMPARE(rig.fp->findReceipt(&sale, QStringLiteral("1000"), QDateTime()), Fiscalizer::ReceiptNoAnswer);
        QVERIFY2(rig.fp->lastError().contains("nije odgovorio"), qPrintable(rig.fp->lastError()));
    }

    // A receipt the device held open and paid before the sale began (its
    // own sale gone from the database, its mark with it): the sale's
    // reference says so, and the read-back after the sale failed closes
    // that receipt as no document's, never as the sale's.
    void receiptOpenBeforeTheSaleIsNotItsOwn()
    {
        DatecsRig rig("FP700");
        QVERIFY(rig.fp);
        rig.device.fiscalOpen = true;
        rig.device.receiptTotal = 150;
        rig.device.receiptPaid = 150;
        Document sale;
        const QString reference = rig.fp->receiptReference(&sale);
        QCOMPARE(reference, QStringLiteral("1000;open"));
        QCOMPARE(rig.fp->findReceipt(&sale, reference, QDateTime()), Fiscalizer::ReceiptNotIssued);
        QCOMPARE(sale.fiscalId(), 0);
        QVERIFY(!rig.device.fiscalOpen);
        QCOMPARE(rig.device.receiptNumber, 1001);
        QVERIFY2(rig.fp->lastError().contains(QString::fromUtf8("1001, koji nije upisan ni na jedan dokument")),
                 qPrintable(rig.fp->lastError()));
        // Nothing open when the sale began: the next receipt is its own.
        QCOMPARE(rig.fp->receiptReference(&sale), QStringLiteral("1001"));
    }
};

QTEST_MAIN(TestDatecsReceipts)
#include "tst_datecsreceipts.moc"
