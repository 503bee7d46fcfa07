// The Tremol driver's transport and device information against the
// imitated device: start-up reads, the clock, repeats, NAK and RETRY,
// damaged and foreign answers, error pairs and silence.
#include "LogCapture.h"
#include "TremolFrame.h"
#include "TremolRig.h"
#include "TimeSource.h"
#include "TremolStatus.h"

#include <QSignalSpy>
#include <QtTest>

// Drives the Tremol driver against an imitated device and checks both ends: the requests the
// device recorded and the state the driver shows afterwards. A TremolRig joins the two. A test
// scripts the device's answer to a command code, calls the driver, then lets settle, drain or a
// wait run the exchange, so a script has to be in place before its command goes out. passDeadline
// carries the driver past time limits without waiting them out. Tests that count requests use a
// model that sends nothing unasked, or allow for the start-up traffic.
class TstTremolLine : public QObject
{
    Q_OBJECT

private slots:
    // Status 0x20 has to lead, because its bits decide whether the clock must be set before
    // anything else is read. Six information reads follow it, one request per code.
    void startUpReadsStatusThenTheMissingInformation()
    {
        TremolRig rig;
        QVERIFY(rig.fp);
        QVERIFY(rig.settle());
        QCOMPARE(rig.device.codes(), QStringLiteral("20 68 60 61 62 64 21"));
        QCOMPARE(rig.fp->version(), QStringLiteral("ZK 1.02"));
        QCOMPARE(rig.fp->serialNumber(), QStringLiteral("ZK123456"));
        QCOMPARE(rig.fp->vatNumber(), QStringLiteral("1234567890123"));
        QCOMPARE(rig.fp->fiscalModuleNumber(), QStringLiteral("FM001"));
        QCOMPARE(rig.fp->taxModel()->groups(), (QList<int>{0, 1, 2}));
        QCOMPARE(rig.fp->taxModel()->value(1), 7.0);
        // The first frame after construction, byte for byte.
        QCOMPARE(rig.device.requests.first().sequence, quint8(0x20));
        // Idle with nothing to read: nothing more goes out.
        const int before = rig.device.requests.size();
        // A read still marked as pending after its answer would go out again during this wait and
        // raise the count.
        QTest::qWait(200);
        QCOMPARE(rig.device.requests.size(), before);
    }

    // With no pending reads the request list holds just what a test causes itself. Other tests
    // rely on this when they use this model without settle and still compare exact codes and
    // counts.
    void theFP05IsNeverPolledOnItsOwn()
    {
        TremolRig rig(QStringLiteral("TremolFP05"));
        QVERIFY(rig.fp);
        QCOMPARE(rig.fp->pendingReads(), 0);
        QCOMPARE(rig.fp->checkItemPrice(), 1);
        QTest::qWait(200);
        QVERIFY(rig.device.requests.isEmpty());
    }

    void modelsChangeOnlyTheirSettings_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("textSize");
        QTest::addColumn<int>("displaySize");
        QTest::addColumn<int>("itemSize");
        QTest::addColumn<int>("checkItemPrice");
        QTest::newRow("Tremol") << "Tremol" << 48 << 20 << 32 << 2;
        QTest::newRow("FP03") << "TremolFP03" << 38 << 16 << 20 << 2;
        QTest::newRow("FP05") << "TremolFP05" << 38 << 20 << 20 << 1;
        QTest::newRow("FP15") << "TremolFP15" << 38 << 20 << 32 << 2;
    }

    // The columns differ by model; the values compared after them are fixed, so a model that
    // changed one of those would fail its row here.
    void modelsChangeOnlyTheirSettings()
    {
        QFETCH(QString, model);
        QFETCH(int, textSize);
        QFETCH(int, displaySize);
        QFETCH(int, itemSize);
        QFETCH(int, checkItemPrice);
        TremolRig rig(model);
        QVERIFY(rig.fp);
        QCOMPARE(rig.fp->textSize(), textSize);
        QCOMPARE(rig.fp->displaySize(), displaySize);
        QCOMPARE(rig.fp->itemSize(), itemSize);
        QCOMPARE(rig.fp->checkItemPrice(), checkItemPrice);
        QCOMPARE(rig.fp->itemCount(), 99999);
        QVERIFY(!rig.fp->canChangePrice());
        QCOMPARE(rig.fp->password(), QStringLiteral("58WQM7"));
        QCOMPARE(rig.fp->operatorPassword(), QStringLiteral("7542"));
    }

    // The limit is exclusive: an offset of exactly 120 s is left alone, and the direction of the
    // error makes no difference.
    void theClockIsSetOnlyWhenItIsOffByMoreThanTwoMinutes_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<bool>("set");
        QTest::newRow("90 s behind") << qint64(-90) << false;
        QTest::newRow("120 s ahead") << qint64(120) << false;
        QTest::newRow("150 s behind") << qint64(-150) << true;
        QTest::newRow("a day ahead") << qint64(86400) << true;
    }

    void theClockIsSetOnlyWhenItIsOffByMoreThanTwoMinutes()
    {
        QFETCH(qint64, offset);
        QFETCH(bool, set);
        TremolRig rig;
        rig.device.clockOffset = offset;
        QVERIFY(rig.settle());
        // One set command at the most: the status read that follows it must not lead to a second
        // one.
        QCOMPARE(rig.device.requestsOf(0x48).size(), set ? 1 : 0);
        if (set) {
            // The text is compared to the second, so TimeSource::now() must still give the second
            // in which the command was built.
            QCOMPARE(rig.device.requestsOf(0x48).first().data,
                     TimeSource::now().toString("dd-MM-yy HH:mm:ss").toLatin1());
            // The status is read again after the clock was set.
            QCOMPARE(rig.device.requestsOf(0x20).size(), 2);
            // The imitated device applies the command to its own offset, so this shows that the
            // time sent was usable and not merely that something was sent.
            QVERIFY(qAbs(rig.device.clockOffset) < 60);
        }
    }

    void aClockTheDeviceReportsUnsetIsSetAtOnce()
    {
        TremolRig rig;
        // Bit 3 of the first status byte is entry 3, the one named "Date&time not set".
        rig.device.status[0] = char(0x08);
        QVERIFY(rig.settle());
        // Eight characters are three codes. The set command follows the first status directly,
        // with no clock read between, and the second status read is what clears the bit in the
        // driver.
        QCOMPARE(rig.device.codes().left(8), QStringLiteral("20 48 20"));
        QVERIFY(!rig.fp->statusBit(TremolStatus::DateTimeNotSet));
    }

    void statusBytesFillTheDeclaredEntries()
    {
        TremolRig rig;
        // An entry's number is byte * 8 + bit. 02 gives entry 1, 01 gives 8, the first 80 gives 2
        // * 8 + 7 = 23, the second gives 31, and 30 gives 4 * 8 + 4 = 36 and 37.
        rig.device.status = QByteArray::fromHex("0201808030");
        QVERIFY(rig.settle());
        QVERIFY(rig.fp->statusBit(1));   // power down in an open receipt
        QVERIFY(rig.fp->statusBit(8));   // no paper
        QVERIFY(rig.fp->statusBit(31));  // byte 3, bit 7
        QVERIFY(rig.fp->statusBit(36) && rig.fp->statusBit(37));
        QVERIFY(!rig.fp->statusBit(0));
        QVERIFY(!rig.fp->statusValues().contains(23)); // undeclared bit 2.7 stays out
        QCOMPARE(rig.fp->statusNames().value(3), QStringLiteral("Date&time not set"));

        // A status shorter than five bytes: an error, and the read counts as done.
        rig.device.script(0x20, TremolImitator::Reply, "\x01\x02");
        // Asks for one more status read, which takes the scripted short answer.
        rig.fp->setPendingReads(Tremol::ReadTest);
        QVERIFY(rig.settle());
        QCOMPARE(rig.fp->lastError(), QStringLiteral("Ocekivan status 5 znakova, primljeno samo 2"));
        // The short answer has bit 0 of its second byte clear, so entry 8 would be off had it been
        // applied. A rejected status leaves the earlier values standing.
        QVERIFY(rig.fp->statusBit(8));
    }

    // The device recognises a repeat by its sequence byte. With a new byte the same command would
    // count as another order and could be carried out twice.
    void repeatsKeepTheirSequenceByte()
    {
        TremolRig rig;
        QVERIFY(rig.settle());
        rig.device.requests.clear();
        // Carried out, but the answer is lost: the repeat is answered again.
        rig.device.script(0x7C, TremolImitator::LostReply);
        QSignalSpy klen(rig.fp.data(), &FiscalPrinter::receivedKlen);
        rig.device.journal << "RACUN 500 10.00";
        rig.fp->readKlenNumber(1, 2); // 1000/1
        // The deadline belongs to a command already sent, so the first request must have arrived
        // before time is moved on.
        QVERIFY(QTest::qWaitFor([&]() { return rig.device.requestsOf(0x7C).size() == 1; }));
        rig.passDeadline();
        QVERIFY(rig.drain());
        const auto journal = rig.device.requestsOf(0x7C);
        QCOMPARE(journal.size(), 2);
        QCOMPARE(journal[0].sequence, journal[1].sequence);
        QCOMPARE(journal[0].data, QByteArray("J0;N;1;2"));
        // Two requests but one signal: the caller must not see the journal twice because the line
        // lost an answer.
        QCOMPARE(klen.count(), 1);
        QCOMPARE(klen.first().first().toString(), QStringLiteral("RACUN 500 10.00\n"));
        // The next command takes a new byte.
        rig.fp->openDrawer();
        QVERIFY(rig.drain());
        QCOMPARE(rig.device.requests.last().sequence, TremolFrame::nextSequence(journal[1].sequence));
    }

    // Sequence bytes run from 0x20 to 0x7F, which is 0x60 values, and then go on at 0x21, not
    // 0x20. The 0x61 commands are just enough to see one byte after the wrap: index 0x5F carries
    // 0x20 + 0x5F = 0x7F, and index 0x60 carries 0x21.
    void sequenceWrapsFrom7FTo21()
    {
        TremolRig rig(QStringLiteral("TremolFP05"));
        rig.device.immediate = true;
        for (int i = 0; i < 0x61; ++i)
            rig.fp->openDrawer();
        // No event loop runs here and there is one rollCall per command, so with immediate set the
        // answers have to be taken within these same calls. The bound keeps a stuck queue from
        // looping forever.
        for (int i = 0; i < 0x61 && !rig.fp->queuedCommands().isEmpty(); ++i)
            rig.fp->rollCall();
        QVERIFY(rig.fp->queuedCommands().isEmpty());
        QCOMPARE(rig.device.requests.size(), 0x61);
        QCOMPARE(rig.device.requests.first().sequence, quint8(0x20));
        QCOMPARE(rig.device.requests.at(0x5F).sequence, quint8(0x7F));
        QCOMPARE(rig.device.requests.last().sequence, quint8(0x21));
    }

    void lineTroubleWithinTheRepeats_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("needsDeadline");
        QTest::newRow("bad check") << int(TremolImitator::BadChecksum) << true;
        QTest::newRow("wrong sequence") << int(TremolImitator::WrongSequence) << true;
        // The check characters match the shortened frame, so the check alone cannot reject it.
        QTest::newRow("lost byte, check right") << int(TremolImitator::LostByte) << true;
        QTest::newRow("lost reply") << int(TremolImitator::LostReply) << true;
        QTest::newRow("NAK") << int(TremolImitator::Nak) << false;
    }

    // A damaged or foreign answer is dropped and the driver keeps waiting, so the repeat comes
    // after the deadline. A NAK brings the repeat on without one. Either way the one allowed
    // repeat must deliver the number.
    void lineTroubleWithinTheRepeats()
    {
        QFETCH(int, kind);
        QFETCH(bool, needsDeadline);
        TremolRig rig(QStringLiteral("TremolFP05"));
        rig.device.script(0x71, TremolImitator::ActionKind(kind));
        rig.fp->getReceiptNumber(); // 3000/1
        QVERIFY(QTest::qWaitFor([&]() { return rig.device.requests.size() == 1; }));
        QTest::qWait(120);
        if (needsDeadline) {
            QCOMPARE(rig.device.requests.size(), 1);
            // One millisecond more than the command's 3000 ms limit.
            rig.passDeadline(3001);
        }
        QVERIFY(rig.drain());
        QCOMPARE(rig.device.requestsOf(0x71).size(), 2);
        QCOMPARE(rig.fp->lastReceiptId(), 501);
    }

    // The command has 1000 ms and no repeats. After RETRY it is still waiting 4000 ms on, with no
    // second request, and another 1001 ms end it with the usual no-answer error.
    void retryWidensTheWindowWithoutUsingARepeat()
    {
        TremolRig rig(QStringLiteral("TremolFP05"));
        rig.device.script(0x20, TremolImitator::Silence);
        rig.fp->test(); // 1000/0
        QVERIFY(QTest::qWaitFor([&]() { return rig.device.requests.size() == 1; }));
        // The device asks for more time without answering yet.
        emit rig.device.received(QByteArray(1, TremolFrame::RETRY));
        rig.passDeadline(4000);
        QTest::qWait(120);
        QVERIFY(rig.fp->waitingResponse());
        QCOMPARE(rig.device.requests.size(), 1);
        rig.passDeadline(1001);
        QVERIFY(rig.drain());
        QCOMPARE(rig.fp->lastError(), QStringLiteral("Fiskalni stampac ne odgovara na komandu"));
    }

    void aNakUsesUpARepeatAndSixInARowGiveUp()
    {
        {
            TremolRig rig(QStringLiteral("TremolFP05"));
            rig.device.script(0x20, TremolImitator::Nak);
            rig.fp->test(); // 1000/0: no repeat left after the NAK
            QVERIFY(rig.drain());
            QCOMPARE(rig.device.requests.size(), 1);
            // Running out of repeats through a NAK gives the same text as silence; the "ne
            // razumije" text below belongs to the run of six.
            QCOMPARE(rig.fp->lastError(), QStringLiteral("Fiskalni stampac ne odgovara na komandu"));
        }
        {
            TremolRig rig(QStringLiteral("TremolFP05"));
            rig.device.script(0x24, TremolImitator::Silence);
            rig.fp->clearDisplay(); // 1000/5
            rig.fp->openDrawer();
            QVERIFY(QTest::qWaitFor([&]() { return rig.device.requests.size() == 1; }));
            QTest::qWait(60);
            // Five NAKs and another byte: the count starts again.
            for (int i = 0; i < 5; ++i)
                emit rig.device.received(QByteArray(1, TremolFrame::NAK));
            emit rig.device.received("x");
            // The six NAKs arrive in one chunk and are counted by byte, not by signal.
            emit rig.device.received(QByteArray(6, TremolFrame::NAK));
            QVERIFY(rig.drain());
            QCOMPARE(rig.fp->lastError(), QStringLiteral("Stampac ne razumije komandu "));
            // Giving up also drops the commands queued behind the failed one.
            QVERIFY(rig.device.requestsOf(0x2A).isEmpty());
        }
    }

    void errorPairsBecomeTheLastError_data()
    {
        QTest::addColumn<int>("fpr");
        QTest::addColumn<int>("cmd");
        QTest::addColumn<QString>("text");
        QTest::newRow("command error wins") << 9 << 4 << "CMD error: Syntax error";
        // A command code without a text of its own is still a failure.
        QTest::newRow("unknown command error") << 0 << 12 << "FPR error: ?";
        // Without a command error the order counts as carried out.
        QTest::newRow("printer error alone") << 11 << 0 << QString();
    }

    void errorPairsBecomeTheLastError()
    {
        QFETCH(int, fpr);
        QFETCH(int, cmd);
        QFETCH(QString, text);
        TremolRig rig(QStringLiteral("TremolFP05"));
        rig.device.scriptError(0x2A, fpr, cmd);
        rig.fp->openDrawer();
        // Queued as a witness: it goes out if the pair counts as success and is dropped if it
        // counts as failure.
        rig.fp->printDiagnostic();
        QVERIFY(rig.drain());
        if (text.isEmpty()) {
            QCOMPARE(rig.fp->lastError(), QString());
            QCOMPARE(rig.device.codes(), QStringLiteral("2a 22"));
            return;
        }
        QCOMPARE(rig.fp->lastError(), QStringLiteral("Command Open Drawer (2a) received ") + text);
        QVERIFY(rig.device.requestsOf(0x22).isEmpty()); // the queue was given up
    }

    // A printer error without a command error passes as carried out when it comes over the line,
    // so its text is reached here by calling the decoder directly.
    void aPrinterErrorNamesThePrinterFault()
    {
        TremolRig rig(QStringLiteral("TremolFP05"));
        // The message names the last command, so one must have run before the decoder is called.
        rig.fp->openDrawer();
        QVERIFY(rig.drain());
        rig.fp->decodeErrorStatus(11, 0);
        QCOMPARE(rig.fp->lastError(),
                 QString::fromUtf8("Command Open Drawer (2a) received FPR error: 24hours block – missing Z report"));
        // A pair of zeros given to the decoder does not empty the error text.
        rig.fp->decodeErrorStatus(0, 0);
        QVERIFY(!rig.fp->lastError().isEmpty());
    }

    // Printer code 1 is what saves the queue here: the same command error 2 with printer code 0
    // drops it and fails a receipt. The error shows while the driver waits, the repeat keeps its
    // sequence byte, and success clears the error.
    void outOfPaperKeepsTheCommandForARepeat()
    {
        TremolRig rig(QStringLiteral("TremolFP05"));
        rig.device.scriptError(0x24, 1, 2);
        rig.fp->clearDisplay(); // 1000/5
        rig.fp->openDrawer();
        QVERIFY(QTest::qWaitFor([&]() { return !rig.fp->lastError().isEmpty(); }));
        QCOMPARE(rig.fp->lastError(), QStringLiteral("Command Clear display (24) received CMD error: Illegal command"));
        // The refused command stays at the head, with the one behind it untouched.
        QCOMPARE(rig.fp->queuedCommands().size(), 2);
        rig.passDeadline();
        QVERIFY(rig.drain());
        QCOMPARE(rig.device.codes(), QStringLiteral("24 24 2a"));
        QCOMPARE(rig.device.requests[0].sequence, rig.device.requests[1].sequence);
        QCOMPARE(rig.fp->lastError(), QString());
    }

    void anAcknowledgementWithoutACommandIsIgnored()
    {
        TremolRig rig(QStringLiteral("TremolFP05"));
        LogCapture log;
        rig.fp->openDrawer();
        QVERIFY(rig.drain());
        const quint8 seq = rig.fp->sequenceByte();
        QByteArray ack;
        // The frame is well formed and carries the sequence byte last used, so the empty queue is
        // the one reason left to ignore it. The check is taken over the bytes after ACK.
        ack.append(TremolFrame::ACK).append(char(seq)).append("00");
        ack.append(TremolFrame::checkCharacters(TremolFrame::checksum(ack, 1, 4))).append('\n');
        emit rig.device.received(ack);
        QVERIFY(log.contains(QtWarningMsg, "Potvrda bez komande"));
        QVERIFY(!rig.fp->waitingResponse());
    }
};

QTEST_MAIN(TstTremolLine)
#include "tst_tremolline.moc"
