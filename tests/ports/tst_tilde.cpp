/*
 * Tests the framing layer that lets several masters share one line. A master's payload is escaped,
 * cut into pieces and framed with its address, plus a check character if the address was
 * registered with #. In the other direction a byte stream is parsed, in whatever chunks it comes,
 * and each good payload goes to the master with that address. Fake devices play the masters:
 * emitting their sent drives write through the wiring of setMaster, and deliveries collect in
 * their got lists. Bad frames must be dropped with a warning and must not harm the next one.
 */
#include "FakeDevice.h"
#include "LogCapture.h"
#include "Object.h"
#include "Port.h"
#include "Splits.h"
#include "TildeProtocol.h"

#include <QSignalSpy>
#include <QtTest>

#include <limits>

namespace {

// Takes the first argument of each recorded signal, so the spy must watch a signal whose first
// argument is a QByteArray.
QList<QByteArray> sentFrames(const QSignalSpy &spy)
{
    QList<QByteArray> frames;
    for (const QList<QVariant> &args : spy)
        frames.append(args.at(0).toByteArray());
    return frames;
}

// Builds the expected frame for a checked address. The check covers the address, the delimiter and
// the payload, but neither the tilde nor the closing carriage return. It calls checkCharacter
// itself, so the rule is proved only by checkCharacterRule.
QByteArray withCheck(const QByteArray &afterTilde)
{
    return "~" + afterTilde + TildeProtocol::checkCharacter(afterTilde) + "\r";
}

} // namespace

// A master that learns what write returned (a signal with a result).
class ReturningMaster : public QObject
{
    Q_OBJECT
signals:
    // With a direct connection, emitting gives back the return value of the slot, which lets a
    // test see the result of write as a master would.
    qint64 sent(QByteArray data);
};

// The devices live as long as the test object, while the layers are local to each test, so the
// connections made by setMaster end with each layer.
class TestTilde : public QObject
{
    Q_OBJECT

    FakeDevice *plc = nullptr;
    FakeDevice *rfid = nullptr;
    // Registered as an object but left out of registerMasters, so it has no address unless a test
    // gives it one.
    FakeDevice *stranger = nullptr;

    // Gives both kinds of master: plc under A without a check, and rfid under AW1 with one.
    void registerMasters(TildeProtocol &layer)
    {
        layer.setMaster("/t-plc~A");
        layer.setMaster("/t-rfid~AW1#");
    }

private slots:
    void initTestCase()
    {
        plc = new FakeDevice("plc", this);
        rfid = new FakeDevice("rfid", this);
        stranger = new FakeDevice("stranger", this);
        Object::registerObject("/t-plc", plc);
        Object::registerObject("/t-rfid", rfid);
        Object::registerObject("/t-stranger", stranger);
    }

    // Qt Test runs this before each test function and data row, so deliveries from one do not leak
    // into the next.
    void init()
    {
        plc->got.clear();
        rfid->got.clear();
    }

    void checkCharacterRule_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("check");
        // The check is the XOR of the bytes: 0x41 with 0x20 gives 0x61, which is already above 31
        // and needs no adjustment.
        QTest::newRow("below 32 gets 32 added") << QByteArray("A ") << (0x41 ^ 0x20);
        // Equal bytes cancel out to 0, and adding 32 turns that into a printable space.
        QTest::newRow("zero") << QByteArray("AA") << 32;
        // 126 is the tilde, which would look like the start of a frame, so it is replaced; 127
        // gets its own substitute.
        QTest::newRow("126 becomes a") << QByteArray(1, char(126)) << int('a');
        QTest::newRow("127 becomes b") << QByteArray(1, char(127)) << int('b');
        QTest::newRow("high unchanged") << QByteArray("\x80") << 0x80;
        QTest::newRow("plain") << QByteArray("A1") << 0x70;
    }

    void checkCharacterRule()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, check);
        // Going through uchar keeps 0x80 at 128; where char is signed, a direct conversion would
        // give -128.
        QCOMPARE(int(uchar(TildeProtocol::checkCharacter(bytes))), check);
    }

    void writeFramesEscapesAndChecks()
    {
        TildeProtocol layer;
        registerMasters(layer);
        QSignalSpy spy(&layer, SIGNAL(sent(QByteArray)));
        // setMaster wired the masters' sent; a call without a sender fails
        QCOMPARE(layer.write("no sender"), qint64(0));
        // The length is passed explicitly: the seven bytes are a, %, b, CR, LF, ~ and 0xF0. Only
        // the two letters stay as they are. The percent sign must be escaped too, or the receiver
        // would take it for the start of an escape.
        emit plc->sent(QByteArray("a%b\r\n~\xF0", 7));
        QCOMPARE(sentFrames(spy), QList<QByteArray>{"~A a%25b%0D%0A%7E%F0\r"});
        emit rfid->sent("OPEN");
        QCOMPARE(sentFrames(spy).last(), withCheck("AW1 OPEN"));
        // an empty payload sends no frame
        emit rfid->sent(QByteArray());
        QCOMPARE(spy.count(), 2);
    }

    void writeReturnsBytesSentOrZero()
    {
        TildeProtocol layer;
        registerMasters(layer);
        ReturningMaster master;
        Object::registerObject("/t-returning", &master);
        // The master is connected by hand first, so that a sender without an address can reach
        // write.
        connect(&master, SIGNAL(sent(QByteArray)), &layer, SLOT(write(QByteArray)));
        QSignalSpy spy(&layer, SIGNAL(sent(QByteArray)));
        LogCapture log;
        log.setQuiet(true);
        // not registered: nothing goes out and the failure shows
        QCOMPARE(emit master.sent("xyz"), qint64(0));
        QCOMPARE(spy.count(), 0);
        QVERIFY(log.contains(QtWarningMsg, "nema prijavljenu adresu"));
        // registered: the payload's size
        layer.setMaster("/t-returning~S");
        // The result is the size of the payload, 600, and not the longer total of the frames with
        // their addresses and checks.
        QCOMPARE(emit master.sent(QByteArray(600, 'x')), qint64(600));
        // Three frames for 600 bytes also show that setMaster did not add a second connection to
        // the one made by hand.
        QCOMPARE(spy.count(), 3);
    }

    void chunksLongPayloads()
    {
        TildeProtocol layer;
        registerMasters(layer);
        QSignalSpy spy(&layer, SIGNAL(sent(QByteArray)));
        const QByteArray payload(600, 'x');
        emit rfid->sent(payload);
        const QList<QByteArray> frames = sentFrames(spy);
        // With the default size of 250, 600 bytes become 250, 250 and 100. Each piece is a
        // complete frame with its own address and check.
        QCOMPARE(frames.size(), 3);
        QCOMPARE(frames.at(0), withCheck("AW1 " + QByteArray(250, 'x')));
        QCOMPARE(frames.at(1), withCheck("AW1 " + QByteArray(250, 'x')));
        QCOMPARE(frames.at(2), withCheck("AW1 " + QByteArray(100, 'x')));

        // a size below 1 cannot cut: one frame
        layer.setBufferSize(0);
        spy.clear();
        emit rfid->sent(payload);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(sentFrames(spy).at(0), withCheck("AW1 " + payload));
    }

    void bufferSizeIsBounded()
    {
        TildeProtocol layer;
        registerMasters(layer);
        QSignalSpy changed(&layer, &TildeProtocol::bufferSizeChanged);
        LogCapture log;
        log.setQuiet(true);
        // Besides the first value over the limit this tries the largest int, which would overflow
        // if anything were added to it.
        for (int tooLarge : {TildeProtocol::maxPayloadSize + 1, std::numeric_limits<int>::max()}) {
            layer.setBufferSize(tooLarge);
            // A refused size leaves the old value, emits no change and logs one warning.
            QCOMPARE(layer.bufferSize(), 250);
        }
        QCOMPARE(changed.count(), 0);
        QCOMPARE(log.count(QtWarningMsg, "velicina bafera"), 2);

        // The largest size is taken, and a short frame holds what it needs.
        layer.setBufferSize(TildeProtocol::maxPayloadSize);
        QCOMPARE(layer.bufferSize(), int(TildeProtocol::maxPayloadSize));
        QSignalSpy spy(&layer, SIGNAL(sent(QByteArray)));
        emit rfid->sent("OPEN");
        QCOMPARE(spy.count(), 1);
        const QByteArray frame = sentFrames(spy).at(0);
        QCOMPARE(frame, withCheck("AW1 OPEN"));
        // The frame is 11 bytes long: tilde, AW1, space, OPEN, check and carriage return.
        // Reserving room for the largest payload would fail here.
        QVERIFY2(frame.capacity() < 64, qPrintable(QString::number(frame.capacity())));
    }

    void masterUnderTwoAddressesSendsOnce()
    {
        TildeProtocol layer;
        layer.setMaster("/t-plc~B");
        layer.setMaster("/t-plc~A");
        QSignalSpy spy(&layer, SIGNAL(sent(QByteArray)));
        emit plc->sent("x");
        // B was registered first, but the frame goes out once and under A, as the lookup follows
        // address order.
        QCOMPARE(sentFrames(spy), QList<QByteArray>{"~A x\r"});
    }

    void replacedMasterIsDropped()
    {
        TildeProtocol layer;
        layer.setMaster("/t-stranger~A");
        layer.setMaster("/t-plc~A");
        QSignalSpy spy(&layer, SIGNAL(sent(QByteArray)));
        LogCapture log;
        log.setQuiet(true);
        // The replaced device is still able to reach write, but it has no address any more, so the
        // payload is dropped with a warning.
        emit stranger->sent("x");
        QCOMPARE(spy.count(), 0);
        QVERIFY(log.contains(QtWarningMsg, "nema prijavljenu adresu"));
    }

    void readDeliversToMasters_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QList<QByteArray>>("toPlc");
        QTest::addColumn<QList<QByteArray>>("toRfid");
        QTest::addColumn<QString>("warning");

        QTest::newRow("two frames") << QByteArray("~A hello\r~A world\r") << QList<QByteArray>{"hello", "world"}
                                    << QList<QByteArray>{} << QString();
        // Lower-case hex is accepted as well. The decoded CR and LF are plain data, since the end
        // of the frame is found before decoding.
        QTest::newRow("escapes decoded") << QByteArray("~A a%7eb%0D%0a%25%F0\r")
                                         << QList<QByteArray>{QByteArray("a~b\r\n%\xF0")} << QList<QByteArray>{}
                                         << QString();
        QTest::newRow("checked frame") << withCheck("AW1 card 42") << QList<QByteArray>{}
                                       << QList<QByteArray>{"card 42"} << QString();
        // The right check for this text is 5, so Z must make the frame fail.
        QTest::newRow("bad check dropped") << QByteArray("~AW1 card 42Z\r") << QList<QByteArray>{}
                                           << QList<QByteArray>{} << QString("csum greska, odbacen paket");
        QTest::newRow("line feed ends too") << QByteArray("~A x\n") << QList<QByteArray>{"x"} << QList<QByteArray>{}
                                            << QString();
        // The line feed after each carriage return brings only a warning; both payloads still
        // arrive.
        QTest::newRow("CR LF peer") << QByteArray("~A one\r\n~A two\r\n") << QList<QByteArray>{"one", "two"}
                                    << QList<QByteArray>{} << QString("Prekinut paket");
        // A bare tilde starts a new frame wherever it appears. This is why the writer has to
        // escape a tilde inside a payload.
        QTest::newRow("interrupted frame") << QByteArray("~A lost~A kept\r") << QList<QByteArray>{"kept"}
                                           << QList<QByteArray>{} << QString("Prekinut paket");
        QTest::newRow("unknown address") << QByteArray("~ZZ x\r~A y\r") << QList<QByteArray>{"y"}
                                         << QList<QByteArray>{} << QString("Nije registrovan klijent sa adresom");
        QTest::newRow("empty address") << QByteArray("~ x\r~A y\r") << QList<QByteArray>{"y"} << QList<QByteArray>{}
                                       << QString("nije prepoznata adresa");
        // An empty payload is reported and skipped, not delivered as an empty array.
        QTest::newRow("empty payload") << QByteArray("~A \r~A y\r") << QList<QByteArray>{"y"} << QList<QByteArray>{}
                                       << QString("Prekinut paket");
        // An address ends at the first character that cannot belong to it, so "o" already counts
        // as payload.
        QTest::newRow("lower-case letter ends address") << QByteArray("~Aok\r") << QList<QByteArray>{"ok"}
                                                        << QList<QByteArray>{} << QString();
        // the check still covers the delimiter the device left out
        QTest::newRow("checked, no delimiter") << "~AW1open" + QByteArray(1, TildeProtocol::checkCharacter("AW1 open")) + "\r"
                                               << QList<QByteArray>{} << QList<QByteArray>{"open"} << QString();
        QTest::newRow("noise before frame") << QByteArray("garbage~A x\r") << QList<QByteArray>{"x"}
                                            << QList<QByteArray>{} << QString();
    }

    void readDeliversToMasters()
    {
        QFETCH(QByteArray, line);
        QFETCH(QList<QByteArray>, toPlc);
        QFETCH(QList<QByteArray>, toRfid);
        QFETCH(QString, warning);

        // The same line is replayed in different cuts, because the result may not depend on how
        // the bytes arrive.
        for (const Split &split : splits(line)) {
            plc->got.clear();
            rfid->got.clear();
            LogCapture log;
            log.setQuiet(true);
            // A fresh layer for each split keeps a half-parsed frame from reaching the next one.
            TildeProtocol layer;
            registerMasters(layer);
            QSignalSpy up(&layer, SIGNAL(received(QByteArray)));
            for (const QByteArray &chunk : split.chunks)
                layer.read(chunk);
            QVERIFY2(plc->got == toPlc, qPrintable(split.name));
            QVERIFY2(rfid->got == toRfid, qPrintable(split.name));
            // The layer's own received signal must fire once for each delivered payload and not
            // for dropped frames.
            QCOMPARE(up.count(), toPlc.size() + toRfid.size());
            if (!warning.isEmpty())
                QVERIFY2(log.contains(QtWarningMsg, warning), qPrintable(split.name + "\n" + log.dump()));
        }
    }

    void roundTripThroughTwoLayers()
    {
        TildeProtocol writer, reader;
        // The same device is master on both sides, so what it sends comes back into its own got
        // list.
        writer.setMaster("/t-rfid~AW1#");
        reader.setMaster("/t-rfid~AW1#");
        // An escape takes three bytes, so a run of them does not fit evenly into 7 and some get
        // cut in two.
        writer.setBufferSize(7);
        connect(&writer, SIGNAL(sent(QByteArray)), &reader, SLOT(read(QByteArray)));
        QByteArray payload;
        // Each possible byte value occurs once, including the tilde, the percent sign and both
        // line ends.
        for (int i = 0; i < 256; ++i)
            payload.append(char(i));
        emit rfid->sent(payload);
        // every frame is decoded by itself, so escapes cut between frames
        // stay escaped; what arrives is still split into many frames
        QVERIFY(rfid->got.size() > 1);
        // with a size that never cuts an escape, the payload arrives whole
        rfid->got.clear();
        // Now the escaped payload fits into one frame, so there is no cut at all.
        writer.setBufferSize(TildeProtocol::maxPayloadSize);
        emit rfid->sent(payload);
        QCOMPARE(rfid->got, QList<QByteArray>{payload});
    }

    void highDelimiterIsRecognised()
    {
        TildeProtocol writer, reader;
        // Above 127 a signed char is negative, so comparing it with the int setting needs care.
        // Both layers must use the same delimiter.
        writer.setAddressDelimiter(0xB0);
        reader.setAddressDelimiter(0xB0);
        writer.setMaster("/t-plc~A");
        reader.setMaster("/t-plc~A");
        connect(&writer, SIGNAL(sent(QByteArray)), &reader, SLOT(read(QByteArray)));
        // X and 1 could both belong to an address, so the payload is split off correctly only if
        // the delimiter is recognised.
        emit plc->sent("X1");
        QCOMPARE(plc->got, QList<QByteArray>{"X1"});
    }

    void oversizedFrameIsDroppedAndParsingResumes()
    {
        TildeProtocol layer;
        registerMasters(layer);
        LogCapture log;
        log.setQuiet(true);
        // The payload is ten bytes over the limit. Dropping it must not cost the good frame that
        // follows.
        QByteArray stream = "~A " + QByteArray(TildeProtocol::maxPayloadSize + 10, 'p') + "\r~A next\r";
        layer.read(stream);
        QCOMPARE(plc->got, QList<QByteArray>{"next"});
        QVERIFY(log.contains(QtWarningMsg, "predugacak paket"));

        // endless line feeds while idle are bounded too
        plc->got.clear();
        layer.read(QByteArray(TildeProtocol::maxPayloadSize + 10, '\n'));
        layer.read("~A after\r");
        QCOMPARE(plc->got, QList<QByteArray>{"after"});
        // an endless address as well
        plc->got.clear();
        // The address runs past its own limit without a delimiter, and the next tilde has to bring
        // the parser back.
        layer.read("~" + QByteArray(TildeProtocol::maxAddressSize + 10, 'Q') + "~A fine\r");
        QCOMPARE(plc->got, QList<QByteArray>{"fine"});
    }

    void masterInOtherThreadGetsQueuedCall()
    {
        QThread thread;
        FakeDevice remote("remote");
        // A device without a parent can be moved; from here on, its slots belong to the other
        // thread.
        remote.moveToThread(&thread);
        thread.start();
        Object::registerObject("/t-remote", &remote);
        TildeProtocol layer;
        layer.setMaster("/t-remote~R");
        layer.read("~R hi\r");
        // The list is read inside the device's own thread, so the two threads never touch it at
        // once. The blocking call needs that thread's event loop to be running.
        QTRY_COMPARE(QMetaObject::invokeMethod(&remote, [&] { return remote.got.size(); }, Qt::BlockingQueuedConnection), 1);
        thread.quit();
        // Once the thread has ended, the list can be read directly; it must also be over before
        // the QThread object is destroyed.
        thread.wait();
        QCOMPARE(remote.got, QList<QByteArray>{"hi"});
    }

    void olderVariant()
    {
        TildeProtocol layer;
        layer.setMaster("/t-plc~A1");
        QSignalSpy spy(&layer, SIGNAL(sent(QByteArray)));
        connect(plc, SIGNAL(sent(QByteArray)), &layer, SLOT(writeV1(QByteArray)));
        emit plc->sent("raw ~ data");
        // plc's sent also reaches write through setMaster's wiring
        QVERIFY(sentFrames(spy).contains("~A1raw ~ data\r\n"));

        // In V1 a tilde inside the payload is plain data and the space after the address belongs
        // to the payload, so " x~y" arrives with both. The text before the first tilde is skipped,
        // and "~A1Z" delivers nothing to A1.
        for (const Split &split : splits("xx~A1 x~y\r~A1Z\r")) {
            plc->got.clear();
            TildeProtocol reader;
            reader.setMaster("/t-plc~A1");
            for (const QByteArray &chunk : split.chunks)
                reader.readV1(chunk);
            QVERIFY2(plc->got == (QList<QByteArray>{" x~y"}), qPrintable(split.name));
        }
        LogCapture log;
        log.setQuiet(true);
        TildeProtocol reader;
        reader.setMaster("/t-plc~A1");
        // The first frame has no address and the second has one nobody registered; each gets its
        // own warning.
        reader.readV1("~ x\r~B2 y\r");
        QVERIFY(log.contains(QtWarningMsg, "nije prepoznata adresa"));
        QVERIFY(log.contains(QtWarningMsg, "Nije registrovan klijent sa adresom"));
    }

};

QTEST_MAIN(TestTilde)
#include "tst_tilde.moc"
