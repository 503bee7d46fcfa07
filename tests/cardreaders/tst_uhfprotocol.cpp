// The UHF protocol layer: request frames, answer frames assembled from any
// split, and the time-outs and retries with the module silent, late and
// wrong. Time is the fixed clock; poll steps are run by hand.
#include "Command.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "ReaderFixture.h"
#include "SpyBytes.h"
#include "UHFFrame.h"
#include "UHFImitator.h"
#include "UHFProtocol.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// The command holds the code first and the address second, while the frame on the line carries the
// address before the code. The response head has the same order as the command: code byte, then
// address.
void fill(Command &c, uchar code, uchar address, const QByteArray &data, int retries, int timeout)
{
    c.command = QByteArray(1, char(code)) + char(address);
    c.data = data;
    c.retries = retries;
    c.timeout = timeout;
}

// A layer with an imitated module on its line, the answers wired back.
struct Bench
{
    UHFProtocol layer;
    UHFImitator module;

    explicit Bench(UHFImitator::Mode mode = UHFImitator::Answer)
    {
        module.mode = mode;
        // Both ends live in one thread, so these connections are direct calls. In Answer mode the
        // reply is read by the layer before the onTimer() that sent the request returns, and the
        // tests rely on that.
        QObject::connect(&layer, &UHFProtocol::sent, &module, &UHFImitator::write);
        QObject::connect(&module, &UHFImitator::answer, &layer, &UHFProtocol::read);
    }
};

} // namespace

class TestUHFProtocol : public QObject
{
    Q_OBJECT

private slots:
    // A request is 0x0a, address, length, code, data and a check byte. The length counts
    // everything after itself: for three data bytes it is 1 + 3 + 1 = 5.
    void requestFrames_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("frame");
        // The check byte is worked out here with plain arithmetic and not with UHFFrame, so the
        // expected value does not depend on the code under test. The sum is 0x2c6, its low byte
        // 0xc6, and the check 0x3a.
        QTest::newRow("three data bytes") << 1 << 0x40 << hex("d1d2d3") << hex("0a010540d1d2d3") + char(0x100 - ((0x0a + 0x01 + 0x05 + 0x40 + 0xd1 + 0xd2 + 0xd3) & 0xFF));
        // The sum passes 0xFF here: 0x0a + 0xff + 0x02 + 0x22 = 0x12d, whose low byte 0x2d needs
        // 0xd3 to reach zero.
        QTest::newRow("no data, broadcast") << 0xFF << 0x22 << QByteArray() << hex("0aff0222d3");
        QTest::newRow("get tag") << 1 << 0x40 << hex("01") << hex("0a01034001b1");
    }

    void requestFrames()
    {
        QFETCH(int, address);
        QFETCH(int, code);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, frame);
        QCOMPARE(UHFFrame::request(uchar(address), uchar(code), data).toHex(), frame.toHex());
        // Summed over the whole frame, check byte included, the low byte must come out as zero.
        QCOMPARE(UHFFrame::sum(frame), uchar(0));
        UHFProtocol layer;
        QSignalSpy sent(&layer, &UHFProtocol::sent);
        Command c;
        fill(c, uchar(code), uchar(address), data, 0, 100);
        // Sends directly, without queueing the command or running a poll step. The command is left
        // waiting and stamped with the time it was sent.
        layer.writeCommand(&c);
        QCOMPARE(joined(sent).toHex(), frame.toHex());
        QCOMPARE(c.state(), Command::WaitResponse);
        QVERIFY(c.sentTime.isValid());
    }

    // An answer is 0x0b, address, length, a code byte, data and a check byte. An empty expected
    // head means that no answer is accepted and the command goes on waiting. In the row with
    // length 0 the frame is still five bytes long: 0b 01 00 f4 sums to 0x100, so the check byte is
    // 00 and f4 is taken as the code.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("logged");
        QTest::newRow("no data") << hex("0b010200f2") << hex("0001") << QByteArray() << QStringList{};
        QTest::newRow("with data") << UHFImitator::answerFrame(3, 0x10, hex("aabbcc")) << hex("1003") << hex("aabbcc")
                                   << QStringList{};
        // Bytes ahead of the start byte are skipped and logged one by one in decimal, 0x55 as 85
        // and 0x66 as 102. The frame behind them is still taken.
        QTest::newRow("stray bytes before") << hex("5566") + hex("0b010200f2") << hex("0001") << QByteArray()
                                            << QStringList{"Stigao znak van okvira paketa  85", "Stigao znak van okvira paketa  102"};
        // The right check byte is f2, since 0b + 01 + 02 + 00 = 0e. With f3 the sum ends in 01 and
        // the frame is dropped.
        QTest::newRow("wrong check") << hex("0b010200f3") << QByteArray() << QByteArray() << QStringList{"CRC Greska paketa"};
        // The first frame finishes the command, so the second has nobody to go to. Its data byte
        // 07 must not reach the finished command.
        QTest::newRow("second frame finds no command") << hex("0b010200f2") + UHFImitator::answerFrame(2, 0, hex("07"))
                                                       << hex("0001") << QByteArray()
                                                       << QStringList{" Odgovor bez komande:"};
        // A length of 0x80 or more is a count, not a sign.
        QTest::newRow("long answer") << UHFImitator::answerFrame(1, 0, QByteArray(200, '\x5A')) << hex("0001")
                                     << QByteArray(200, '\x5A') << QStringList{};
        // A length below 2 leaves no data bytes.
        QTest::newRow("length below two") << hex("0b0100f4") + hex("00") << hex("f401") << QByteArray() << QStringList{};
    }

    void answers()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, logged);
        FixedClock clock;
        // The same stream is fed in different chunkings, each to a fresh layer and command, as the
        // result must not depend on where the bytes are cut. The clock stands still, so neither
        // the time-out nor the pause limit can interfere.
        for (const Split &split : feedings(stream)) {
            UHFProtocol layer;
            layer.setObjectName("uhf");
            Command c;
            fill(c, 0x80, 1, QByteArray(), 0, 300);
            layer.addCommand(&c);
            // This step sends the queued command and makes it current. Without it an answer would
            // find no command to finish.
            layer.onTimer();
            QCOMPARE(c.state(), Command::WaitResponse);
            QSignalSpy received(&layer, &UHFProtocol::received);
            LogCapture log;
            log.setQuiet(true);
            for (const QByteArray &chunk : split.chunks)
                layer.read(chunk);
            // The received signal passes on the raw bytes, including stray ones and those of
            // rejected frames.
            QCOMPARE(joined(received), stream);
            QVERIFY2(c.responseHead == head, qPrintable(split.name + " " + c.responseHead.toHex()));
            QCOMPARE(c.responseData, data);
            QCOMPARE(c.state(), head.isEmpty() ? Command::WaitResponse : Command::Finished);
            // A finished command leaves its place as the current one at once, without waiting for
            // the next poll step.
            QCOMPARE(layer.currentCommand() == nullptr, !head.isEmpty());
            for (const QString &line : logged)
                QVERIFY2(log.contains(line), qPrintable(split.name + ": " + line + "\n" + log.dump()));
        }
    }

    void pauseInsideAnAnswer()
    {
        FixedClock clock;
        // The limit itself is still allowed: a gap of 1000 ms keeps the half frame and 1001 ms
        // drops it.
        for (const qint64 pause : {qint64(1000), qint64(1001)}) {
            UHFProtocol layer;
            Command c;
            // The long time-out keeps the command waiting across the pause, so only the pause rule
            // decides the outcome.
            fill(c, 0x80, 1, QByteArray(), 0, 5000);
            layer.addCommand(&c);
            layer.onTimer();
            LogCapture log;
            layer.read(hex("0b01"));
            clock.advance(pause);
            layer.read(hex("0200f2"));
            const bool dropped = pause > UHFProtocol::maxPauseMs;
            QCOMPARE(c.state(), dropped ? Command::WaitResponse : Command::Finished);
            QCOMPARE(log.contains(QtWarningMsg, "Prevelika pauza izmedju podataka, brisem podatke "), dropped);
            // After the pause the rest of the frame is stray bytes.
            QCOMPARE(log.count(QtWarningMsg, "Stigao znak van okvira paketa "), dropped ? 3 : 0);
            // A whole frame after the pause is taken.
            layer.read(hex("0b010200f2"));
            // After 1001 ms this frame is what finishes the command. After 1000 ms the command was
            // finished already and the extra frame must leave it so.
            QCOMPARE(c.state(), Command::Finished);
        }
    }

    // The module says nothing: the command goes out R + 1 times, then
    // finishes empty, and the next command follows at the same tick.
    void silentModule()
    {
        FixedClock clock;
        Bench bench(UHFImitator::Silent);
        UHFProtocol &layer = bench.layer;
        UHFImitator &module = bench.module;
        Command first, second;
        fill(first, 0x44, 1, QByteArray(), 5, 300);
        fill(second, 0x80, 1, QByteArray(), 0, 300);
        QList<Command::State> states;
        connect(&first, &Command::stateChanged, this, [&](Command::State s) { states << s; });
        layer.addCommand(&first);
        layer.addCommand(&second);
        LogCapture log;
        log.setQuiet(true);
        // The tick limit keeps a layer that never gives up from hanging the test. At 300 ms the
        // time-out is reached but not yet passed, so the sends fall at 0, 400, 800, 1200, 1600 and
        // 2000 ms. The tick at 2400 ms gives up and sends the second command.
        for (int tick = 0; tick < 30 && first.state() != Command::Finished; ++tick) {
            layer.onTimer();
            clock.advance(100);
        }
        QCOMPARE(module.codes(), QList<uchar>({0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x80}));
        QCOMPARE(log.count(QtDebugMsg, "Ponavljam komandu, pokusaj "), 5);
        // The repeats are logged as debug lines; the warning comes once, when the command is given
        // up.
        QCOMPARE(log.count(QtWarningMsg, "Nema odgovora"), 1);
        QVERIFY(first.responseHead.isEmpty());
        QCOMPARE(states.last(), Command::Finished);
        QCOMPARE(layer.currentCommand(), &second);
        // The counter belongs to the current command, so the five repeats of the first must not
        // count against the second.
        QCOMPARE(layer.retryCounter(), 0);
        // Each wait lasts the time-out rounded up to the next tick: 6 x 400 ms.
        QCOMPARE(first.sentTime.msecsTo(second.sentTime), 400);
    }

    void lateModule()
    {
        FixedClock clock;
        Bench bench(UHFImitator::Late);
        UHFProtocol &layer = bench.layer;
        UHFImitator &module = bench.module;
        module.answers[0x80] = {hex("0002")};
        Command c;
        fill(c, 0x80, 1, QByteArray(), 2, 300);
        layer.addCommand(&c);
        layer.onTimer();
        // Past its time-out, but no tick has noticed: the answer still counts.
        clock.advance(350);
        module.release();
        QCOMPARE(c.state(), Command::Finished);
        QCOMPARE(c.responseData, hex("0002"));
        // The late answer ended the wait, so no repeat went out although two were still allowed.
        QCOMPARE(module.requests.size(), 1);

        // Later than a repeat: the first answer to arrive finishes the command,
        // the second finds none.
        Command d;
        fill(d, 0x80, 1, QByteArray(), 2, 300);
        layer.addCommand(&d);
        layer.onTimer();
        // One millisecond past the time-out is enough for the next tick to repeat the request. The
        // module then holds two answers, and release() delivers both.
        clock.advance(301);
        layer.onTimer();
        QCOMPARE(module.requests.size(), 3);
        LogCapture log;
        module.release();
        QCOMPARE(d.state(), Command::Finished);
        QVERIFY(log.contains(QtWarningMsg, " Odgovor bez komande:"));

        // After the layer gave up, an answer is reported and dropped.
        Command e;
        // With no retries the first tick after the time-out finishes the command, with an empty
        // head to show that nothing came.
        fill(e, 0x80, 1, QByteArray(), 0, 300);
        layer.addCommand(&e);
        layer.onTimer();
        clock.advance(301);
        layer.onTimer();
        QCOMPARE(e.state(), Command::Finished);
        QVERIFY(e.responseHead.isEmpty());
        // The same warning was logged for the previous command. Without clearing, the check below
        // would pass on that old line.
        log.clear();
        module.release();
        QVERIFY(log.contains(QtWarningMsg, " Odgovor bez komande:"));
    }

    void wrongAnswersAreRepeated()
    {
        FixedClock clock;
        Bench bench(UHFImitator::WrongCheck);
        UHFProtocol &layer = bench.layer;
        UHFImitator &module = bench.module;
        module.answers[0x40] = {hex("aa")};
        Command c;
        fill(c, 0x40, 1, hex("01"), 3, 300);
        layer.addCommand(&c);
        LogCapture log;
        log.setQuiet(true);
        layer.onTimer();
        // A frame with a wrong check byte neither finishes the command nor triggers a repeat at
        // once. The command waits on, just as if nothing had arrived.
        QCOMPARE(c.state(), Command::WaitResponse);
        QCOMPARE(log.count(QtCriticalMsg, "CRC Greska paketa"), 1);
        clock.advance(301);
        // Switched before the tick, because the repeated request is answered within that very
        // call.
        module.mode = UHFImitator::Answer;
        layer.onTimer();
        QCOMPARE(module.requests.size(), 2);
        QCOMPARE(c.state(), Command::Finished);
        QCOMPARE(c.responseData, hex("aa"));
    }

    // There is no fixed clock here, since the real timer has to fire.
    void intervalDrivesThePolling()
    {
        Bench bench;
        UHFProtocol &layer = bench.layer;
        UHFImitator &module = bench.module;
        QSignalSpy changed(&layer, &UHFProtocol::intervalChanged);
        Command c;
        fill(c, 0x80, 1, QByteArray(), 0, 300);
        layer.addCommand(&c);
        layer.setInterval(0);
        layer.setInterval(-5);
        QVERIFY(!layer.pollTimer()->isActive());
        // Zero and the negative value both leave the timer stopped, and the two calls give one
        // change signal between them.
        QCOMPARE(changed.count(), 1);
        // Long enough for a running timer to show itself: the command is queued, so any poll step
        // would have sent it.
        QTest::qWait(30);
        QVERIFY(module.requests.isEmpty());
        layer.setInterval(5);
        QVERIFY(layer.pollTimer()->isActive());
        QCOMPARE(layer.pollTimer()->interval(), 5);
        QTRY_COMPARE(module.requests.size(), 1);
        layer.setInterval(0);
        QVERIFY(!layer.pollTimer()->isActive());
        // A roll call runs one step at once, with or without the timer.
        Command d;
        fill(d, 0x44, 1, QByteArray(), 0, 300);
        // The first command has been answered and the queue is empty, so neither this call nor the
        // signal below may send anything.
        layer.readCards();
        emit layer.fastRollCall();
        QCOMPARE(module.requests.size(), 1);
        layer.addCommand(&d);
        emit layer.fastRollCall();
        QCOMPARE(module.codes(), QList<uchar>({0x80, 0x44}));
        QVERIFY(!layer.pollTimer()->isActive());
    }

    void ownCommands()
    {
        FixedClock clock;
        Bench bench;
        UHFProtocol &layer = bench.layer;
        UHFImitator &module = bench.module;
        layer.setObjectName("uhf");
        module.answers[0x22] = {hex("0106")};
        // No address is given, so the request goes to the broadcast address 0xFF, as the frame
        // checked below shows. The name carries the code in decimal, 0x22 as 34.
        layer.writeCommandRaw(0x22, QByteArray());
        layer.identify(5);
        QCOMPARE(layer.bufferSize(), 2);
        // The layer makes these commands and also deletes them. QPointer turns null on deletion,
        // which lets the test watch for it.
        QPointer<Command> manual = layer.buffer().at(0);
        QPointer<Command> identify = layer.buffer().at(1);
        QCOMPARE(manual->name(), QString("Rucna komanda 34"));
        QCOMPARE(manual->retries, 0);
        QCOMPARE(manual->timeout, 1000);
        QCOMPARE(identify->name(), QString("Identify"));
        QCOMPARE(identify->command, hex("8005"));
        QCOMPARE(identify->retries, 20);
        QCOMPARE(identify->timeout, 500);
        LogCapture log;
        layer.onTimer();
        QCOMPARE(module.requests.value(0).toHex(), QByteArray("0aff0222d3"));
        QVERIFY(log.contains(QtDebugMsg, " Odgovor na rucnu komandu: address "));
        // The deletion is deferred, so the event loop has to run before the pointer clears.
        QTRY_VERIFY(manual.isNull());
        // One that gets no answer is not kept either.
        module.mode = UHFImitator::Silent;
        // Each step of 600 ms passes the 500 ms time-out, so each tick sends once: the first send
        // and 20 repeats, then one more tick to give up. That fits within the limit of 30.
        for (int tick = 0; tick < 30 && identify; ++tick) {
            layer.onTimer();
            clock.advance(600);
            QCoreApplication::processEvents();
            // processEvents() alone does not carry out deferred deletions when called from a test
            // function, so they are sent explicitly.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY(identify.isNull());
        // One request from the manual command, then 1 + 20 from the identify command.
        QCOMPARE(module.requests.size(), 1 + 21);
    }
};

QTEST_MAIN(TestUHFProtocol)
#include "tst_uhfprotocol.moc"
