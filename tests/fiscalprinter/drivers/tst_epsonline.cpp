// The Epson TM-T81F command link against the imitated device: sequence
// bytes, resends and giving up, busy and error replies, damaged and
// repeated frames, pauses inside a frame, late replies, and reports the
// device never answers.
#include "EpsonBytes.h"
#include "EpsonFrame.h"
#include "EpsonRig.h"
#include "LogCapture.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QString silent = QStringLiteral("Fiskalni stampac ne odgovara na komandu");


} // namespace

class TstEpsonLine : public QObject
{
    Q_OBJECT

private slots:
    void sequenceRunsOneTo255AndNeverZero()
    {
        EpsonTMT81F fp;
        QSignalSpy sent(&fp, &EpsonTMT81F::sent);
        for (int i = 0; i < 256; ++i)
            fp.writeCommand(0x70, QByteArray());
        QCOMPARE(sent.size(), 256);
        QCOMPARE(sent.at(0).at(0).toByteArray(), QByteArray::fromHex("AA55000270008E"));
        QCOMPARE(EpsonFrame::sequenceOf(sent.at(253).at(0).toByteArray()), quint8(0xFF));
        QCOMPARE(EpsonFrame::sequenceOf(sent.at(254).at(0).toByteArray()), quint8(0x01));
        for (const QList<QVariant> &frame : sent)
            QVERIFY(EpsonFrame::sequenceOf(frame.at(0).toByteArray()) != 0);
        QCOMPARE(fp.bytesWritten, qint64(256 * 7));
    }

    // Silence: the same frame again after each deadline, as often as the
    // command allows, then the queue is given up; the link works on.
    void silenceResendsThenGivesUp()
    {
        EpsonRig rig;
        rig.device.script(0x70, EpsonImitator::Silence);
        rig.device.script(0x70, EpsonImitator::Silence);
        rig.fp->getStatus(); // one resend allowed
        rig.fp->openDrawer();
        QTRY_COMPARE(rig.device.requests.size(), 1);
        rig.pass(1999);
        QCOMPARE(rig.device.requests.size(), 1);
        rig.pass(2);
        QTRY_COMPARE(rig.device.requests.size(), 2);
        QCOMPARE(rig.device.requests.at(1).sequence, rig.device.requests.at(0).sequence);
        rig.pass(2001);
        QTRY_VERIFY(rig.fp->queuedCommands().isEmpty());
        QCOMPARE(rig.fp->lastError(), silent);
        QVERIFY(rig.device.requestsOf(0x31).isEmpty());

        rig.fp->openDrawer();
        QVERIFY(rig.drain());
        QCOMPARE(rig.device.requestsOf(0x31).size(), 1);
        QVERIFY(rig.device.requestsOf(0x31).first().sequence != rig.device.requests.first().sequence);
    }

    void busyThenSilenceResendsOnceUncounted()
    {
        EpsonRig rig;
        rig.device.script(0x70, EpsonImitator::Busy);
        rig.device.script(0x70, EpsonImitator::Silence);
        rig.device.script(0x70, EpsonImitator::Silence);
        rig.fp->getStatus();
        QTRY_COMPARE(rig.device.requests.size(), 1);
        QTest::qWait(100);
        rig.pass(201);
        QTRY_COMPARE(rig.device.requests.size(), 2); // the uncounted resend
        rig.pass(2001);
        QTRY_COMPARE(rig.device.requests.size(), 3); // the one counted resend
        rig.pass(2001);
        QTRY_VERIFY(rig.fp->queuedCommands().isEmpty());
        QCOMPARE(rig.device.requests.size(), 3);
        QCOMPARE(rig.fp->lastError(), silent);
    }

    void errorRepliesHoldOrCancel_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("holds");
        QTest::newRow("out of paper") << 0x02 << "Nema papira" << true;
        QTest::newRow("display") << 0x05 << "Displej nije prikljucen" << true;
        QTest::newRow("no SD card") << 0x2A << "Nedostaje SD kartica" << false;
        QTest::newRow("unknown") << 0x77 << "Nepoznata greska kod: 119" << false;
    }

    void errorRepliesHoldOrCancel()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        QFETCH(bool, holds);
        EpsonRig rig;
        rig.device.script(0x70, EpsonImitator::Error, QByteArray(), error);
        rig.fp->getStatus();
        rig.fp->openDrawer();
        QTRY_COMPARE(rig.fp->lastError(), text);
        QTest::qWait(100);
        if (!holds) {
            QVERIFY(rig.fp->queuedCommands().isEmpty());
            QVERIFY(!rig.fp->waitingResponse());
            QCOMPARE(rig.device.requests.size(), 1);
            return;
        }
        // Held for 5 s, then written again, and the queue goes on.
        QCOMPARE(rig.fp->queuedCommands().size(), 2);
        rig.pass(4900);
        QCOMPARE(rig.device.requests.size(), 1);
        rig.pass(101);
        QVERIFY(rig.drain());
        QCOMPARE(rig.device.codes(), QStringLiteral("70 70 31"));
    }

    void badChecksumsAreDroppedOrTakenPerSetting()
    {
        {
            // Dropped: the command is resent and the good answer taken.
            EpsonRig rig;
            LogCapture log;
            rig.device.script(0x70, EpsonImitator::BadChecksum);
            rig.fp->getStatus();
            QTRY_VERIFY(log.contains("CRC greska paketa "));
            QVERIFY(rig.fp->waitingResponse());
            rig.pass(2001);
            QVERIFY(rig.drain());
            QCOMPARE(rig.device.requests.size(), 2);
        }
        {
            // The second bad frame in a row is taken.
            EpsonRig rig;
            LogCapture log;
            rig.fp->setIgnoreChecksum(2);
            rig.device.script(0x70, EpsonImitator::BadChecksum);
            rig.device.script(0x70, EpsonImitator::BadChecksum);
            rig.fp->getStatus();
            QTRY_VERIFY(log.contains("CRC greska paketa "));
            rig.pass(2001);
            QVERIFY(rig.drain());
            QVERIFY(log.contains("ignorisana CRC greska paketa  "));
        }
        {
            // A good frame between two bad ones starts the count again.
            EpsonTMT81F fp;
            LogCapture log;
            fp.setIgnoreChecksum(2);
            QByteArray bad = EpsonFrame::build(9, 0x70, QByteArray());
            bad[6] = 0;
            fp.read(bad);
            fp.read(EpsonFrame::build(10, 0x70, QByteArray()));
            fp.read(bad);
            QCOMPARE(log.count("ignorisana CRC greska paketa"), 0);
            fp.read(bad);
            QCOMPARE(log.count("ignorisana CRC greska paketa"), 1);
        }
    }

    void repeatedReplyChangesNothing()
    {
        EpsonRig rig;
        LogCapture log;
        rig.device.script(0x70, EpsonImitator::Twice);
        rig.device.script(0x1A, EpsonImitator::Silence);
        rig.fp->getStatus();
        rig.fp->getOperater();
        QTRY_VERIFY(log.contains("ponovljen odgovor"));
        QTest::qWait(100);
        // The copy did not answer the operator command now in flight.
        QCOMPARE(rig.fp->queuedCommands().size(), 1);
        QVERIFY(rig.fp->waitingResponse());
        rig.pass(2001);
        QVERIFY(rig.drain());
    }

    void pauseInsideAFrame_data()
    {
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<bool>("assembled");
        QTest::newRow("5 s") << 5000 << true;
        QTest::newRow("5.9 s") << 5900 << true;
        QTest::newRow("6 s") << 6000 << false;
    }

    void pauseInsideAFrame()
    {
        QFETCH(int, pauseMs);
        QFETCH(bool, assembled);
        FixedClock clock;
        EpsonTMT81F fp;
        LogCapture log;
        QSignalSpy frames(&fp, &EpsonTMT81F::received);
        const QByteArray frame = EpsonFrame::build(2, 0x70, QByteArray());
        fp.read(frame.left(4));
        clock.advance(pauseMs);
        fp.read(frame.mid(4));
        QCOMPARE(frames.size(), assembled ? 1 : 0);
        QCOMPARE(log.contains("preduga pauza u paketu, odbacujem podatke "), !assembled);
    }

    void journalTextComesOutsideFrames()
    {
        EpsonTMT81F fp;
        QSignalSpy journal(&fp, &FiscalPrinter::receivedKlen);
        QSignalSpy frames(&fp, &EpsonTMT81F::received);
        const QByteArray frame = EpsonFrame::build(2, 0x70, QByteArray());
        fp.read("RACUN 700\r\n" + frame + QByteArray("x\0yz", 4) + frame.left(1));
        QCOMPARE(journal.size(), 2);
        QCOMPARE(journal.at(0).at(0).toString(), QStringLiteral("RACUN 700\r\n"));
        QCOMPARE(journal.at(1).at(0).toString(), QStringLiteral("x")); // up to the NUL
        QCOMPARE(frames.size(), 1);
        fp.read(frame.mid(1));
        QCOMPARE(frames.size(), 2);
        QCOMPARE(fp.bytesRead, qint64(11 + 7 + 4 + 7));
    }

    // A reply that names another command than the one in flight is the
    // late answer to a command given up: it finishes nothing.
    void lateRepliesFinishNothing()
    {
        EpsonRig rig;
        LogCapture log;
        FPReceipt receipt;
        fillReceipt(receipt, 5, {{1, 1, 1.50, 0, 0, "Kafa"}}, {{0, 0}});
        rig.device.script(0x1A, EpsonImitator::Silence);
        QSignalSpy completed(&receipt, &FPReceipt::completed);
        rig.fp->printReceipt(&receipt);
        QTRY_VERIFY(!rig.device.requestsOf(0x1A).isEmpty());
        const QByteArray status = bigEndian(0, 2) + bigEndian(0, 2) + bigEndian(0xFFFF, 2) + bigEndian(0x2E, 2) + QByteArray(21, '\0') + bigEndian(650, 4)
                                  + QByteArray(8, '\0');
        rig.fp->read(EpsonFrame::build(0x44, 0x2C, status));
        QVERIFY(log.contains("stigao zakasnjeli odgovor"));
        QCOMPARE(completed.size(), 0);
        QCOMPARE(rig.fp->lastRequest().code, 0x1A);
        QVERIFY(rig.fp->waitingResponse());
        // The receipt goes on and ends with its own number.
        rig.pass(2001);
        QTRY_COMPARE(completed.size(), 1);
        QCOMPARE(receipt.fiscalId(), 701);

        // With nothing in flight a reply is only logged.
        log.clear();
        rig.fp->read(EpsonFrame::build(0x45, 0x70, QByteArray()));
        QVERIFY(log.contains("stigao zakasnjeli odgovor"));
    }

    // A report is never written twice; one the device never answers is
    // given up after its window, and the receipts behind it print.
    void unansweredReportTimesOutAndReceiptsGoOn()
    {
        EpsonRig rig;
        LogCapture log;
        QSignalSpy closures(rig.fp.data(), &FiscalPrinter::zReportCompleted);
        rig.device.script(0x33, EpsonImitator::Silence);
        rig.fp->zReport();
        QTRY_COMPARE(rig.device.requestsOf(0x33).size(), 1);
        for (int waited = 0; waited < EpsonTMT81F::ReportWindowMs - 10000; waited += 10000) {
            rig.pass(10001);
            QVERIFY(rig.fp->waitingResponse());
        }
        QVERIFY(log.contains("Cekam odgovor za X/Z izvjestaj..."));
        QCOMPARE(rig.device.requestsOf(0x33).size(), 1);
        rig.pass(10001);
        QTRY_VERIFY(!rig.fp->waitingResponse());
        QVERIFY(rig.fp->queuedCommands().isEmpty());
        QCOMPARE(rig.fp->lastError(), silent);
        QCOMPARE(rig.device.requestsOf(0x33).size(), 1);
        QCOMPARE(closures.size(), 0);

        FPReceipt receipt;
        fillReceipt(receipt, 6, {{1, 1, 1.50, 0, 0, "Kafa"}}, {{0, 0}});
        QSignalSpy completed(&receipt, &FPReceipt::completed);
        QVERIFY(rig.print(receipt));
        QCOMPARE(completed.size(), 1);
        QCOMPARE(receipt.fiscalId(), 701);
    }

    // The length byte cannot describe more: such data are not framed.
    void overlongDataAreRefused()
    {
        EpsonRig rig;
        rig.fp->openTicket();
        rig.fp->printTicketText(QString(300, 'x'));
        rig.fp->closeTicket();
        QTRY_VERIFY(rig.fp->queuedCommands().isEmpty());
        QVERIFY(rig.fp->lastError().contains("predugi"));
        QCOMPARE(rig.device.codes(), QStringLiteral("18"));
    }
};

QTEST_MAIN(TstEpsonLine)
#include "tst_epsonline.moc"
