// The UHF tag reader's cycle against an imitated module behind the real
// protocol layer and a port: clear, identify, fetch tags, start over; a
// silent module, empty answers, addresses; and once over a serial line.
#include "Card.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "Object.h"
#include "Port.h"
#include "ReaderFixture.h"
#include "SerialFixture.h"
#include "SerialPort.h"
#include "UHFFrame.h"
#include "UHFImitator.h"
#include "UHFProtocol.h"
#include "UHFReader.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// Each tag is 14 bytes long. The card code made from it is its lower-case hex text of 28
// characters.
const QByteArray tagA = hex("e2003412013a0200000fa1b2c3d4");
const QByteArray tagB = hex("300833b2ddd9014000000000ffee");

// The port, the layer on it and a reader using the layer, wired as the
// component tables wire them, with the module on the port's far side.
struct Line
{
    Port port;
    UHFProtocol layer;
    UHFReader reader;
    UHFImitator module;
    FixedClock clock{QDateTime(QDate(2026, 1, 15), QTime(10, 0))};

    // The port and the layer are registered before setSlave and setProcessor, which refer to them
    // by path.
    Line()
    {
        port.setObjectName("uhf-port");
        layer.setObjectName("uhf-layer");
        reader.setObjectName("uhf-reader");
        Object::registerObject("/uhf-port", &port);
        Object::registerObject("/uhf-layer", &layer);
        layer.setSlave("/uhf-port");
        reader.setProcessor("/uhf-layer");
        QObject::connect(&port, &Port::sent, &module, &UHFImitator::write);
        QObject::connect(&module, &UHFImitator::answer, &port, &Port::read);
    }

    // One 100 ms poll of the reader and of the layer.
    void tick()
    {
        // The reader goes first, so a command it queues is sent by the layer in the same tick. In
        // Answer mode the reply is back before the tick ends, and the reader acts on it in the
        // next one. One tick is therefore one request.
        reader.onTimer();
        layer.onTimer();
        clock.advance(100);
    }
};

} // namespace

class TestUHFReader : public QObject
{
    Q_OBJECT

private slots:
    // Five ticks walk the whole cycle: clear, identify, two fetches, and clear again once a fetch
    // brings no tag.
    void cycle()
    {
        READER_FIXTURE(db);
        Line line;
        QCOMPARE(line.reader.type(), QString("uhf"));
        line.module.answers[0x80] = {hex("0002")};
        // Three bytes lead each answer and are not part of a tag; the tags follow in blocks of 14
        // bytes. The first answer has 3 + 28 bytes and gives two cards. The second has only the
        // leading bytes, which ends the fetching.
        line.module.answers[0x40] = {hex("aabbcc") + tagA + tagB, hex("aabbcc")};
        QSignalSpy cardIn(&line.reader, &CardReader::cardIn);
        LogCapture log;
        for (int i = 0; i < 5; ++i)
            line.tick();
        QCOMPARE(line.module.codes(), QList<uchar>({0x44, 0x80, 0x40, 0x40, 0x44}));
        QCOMPARE(line.module.requests.at(0), UHFFrame::request(1, 0x44, QByteArray()));
        QCOMPARE(line.module.requests.at(2), UHFFrame::request(1, 0x40, hex("01")));
        QCOMPARE(line.reader.tagCount(), 2);
        QCOMPARE(log.count(QtDebugMsg, "Tagova u polju, identifikujem..."), 1);
        QCOMPARE(cardIn.count(), 2);
        QCOMPARE(cardIn.at(0).at(0).value<Card *>()->code(), QString::fromLatin1(tagA.toHex()));
        QCOMPARE(cardIn.at(1).at(0).value<Card *>()->code(), QString::fromLatin1(tagB.toHex()));
        QVERIFY(ReaderFixture::card(QString::fromLatin1(tagB.toHex()), "uhf"));
        // The second clear was answered within the fifth tick, so the reader has already moved on
        // although identify has not been sent again.
        QCOMPARE(line.reader.state(), UHFReader::Identify);
    }

    void tagsThatAreNoLongerReportedLeave()
    {
        READER_FIXTURE(db);
        Line line;
        // The module goes on repeating the last answer in a list, so after the first identify the
        // count stays 0.
        line.module.answers[0x80] = {hex("01"), hex("00")};
        // A fetch answer without any bytes ends the fetching just as one with only the three
        // leading bytes does.
        line.module.answers[0x40] = {hex("000000") + tagA, QByteArray()};
        QSignalSpy cardOut(&line.reader, &CardReader::cardOut);
        LogCapture log;
        log.setQuiet(true);
        for (int i = 0; i < 6; ++i)
            line.tick();
        // The sixth tick has already brought a count of 0, but the card stays in range until its
        // retention runs out.
        QCOMPARE(line.reader.inRange(), 1);
        // Identify keeps answering 0; once the retention has run out, the
        // next answer lets the tag go.
        while (cardOut.isEmpty() && line.module.requests.size() < 60)
            line.tick();
        QCOMPARE(cardOut.count(), 1);
        QCOMPARE(line.module.codes().last(), uchar(0x80));
        QCOMPARE(line.reader.state(), UHFReader::Identify);
        // The count changed 0 -> 1 -> 0: two lines, not one per answer.
        QCOMPARE(log.count(QtDebugMsg, "Tagova u polju, identifikujem..."), 2);
    }

    void silentModule()
    {
        READER_FIXTURE(db);
        Line line;
        line.module.mode = UHFImitator::Silent;
        LogCapture log;
        log.setQuiet(true);
        // The reader looks again at 1000 and 2000 ms, finds the layer still busy each time and
        // holds off another second. Its next chance is therefore 3000 ms, although the layer is
        // free from 2400 ms.
        while (line.module.requests.size() < 7)
            line.tick();
        // Six tries by the layer, then the reader asks the same again.
        QCOMPARE(line.module.codes(), QList<uchar>({0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44}));
        // The reader warns once for the command that was given up, not for each of the layer's
        // repeats.
        QCOMPARE(log.count(QtWarningMsg, "Nema odgorova na komandu "), 1);
        // The layer gave up at 2400 ms; the reader's hold-off, moved while
        // it waited, lets the request go again at 3000 ms.
        QCOMPARE(line.reader.command()->sentTime, QDateTime(QDate(2026, 1, 15), QTime(10, 0, 3)));
        QCOMPARE(line.reader.state(), UHFReader::ClearBuffer);
    }

    // No answers are set, so the module replies with frames that hold no data. That is enough for
    // the clear command, but identify needs a count: the reader warns and asks again at the next
    // tick without leaving the state.
    void emptyIdentifyAnswer()
    {
        READER_FIXTURE(db);
        Line line;
        LogCapture log;
        for (int i = 0; i < 3; ++i)
            line.tick();
        QCOMPARE(line.module.codes(), QList<uchar>({0x44, 0x80, 0x80}));
        QCOMPARE(log.count(QtWarningMsg, "prazan odgovor "), 2);
        QCOMPARE(line.reader.state(), UHFReader::Identify);
    }

    void addressAndInterval()
    {
        READER_FIXTURE(db);
        Line line;
        QSignalSpy address(&line.reader, &UHFReader::addressChanged);
        QSignalSpy interval(&line.reader, &UHFReader::intervalChanged);
        // The address is 1 to begin with, so this call is no change. Of the three calls only the
        // first one with 7 gives a signal.
        line.reader.setAddress(1);
        line.reader.setAddress(7);
        line.reader.setAddress(7);
        QCOMPARE(address.count(), 1);
        line.tick();
        QCOMPARE(line.module.requests.value(0), UHFFrame::request(7, 0x44, QByteArray()));

        // The interval is 0 from the start, so nothing changes and no timer is made. The first
        // different value creates the timer, but only a positive one starts it.
        line.reader.setInterval(0);
        QVERIFY(!line.reader.pollTimer());
        QCOMPARE(interval.count(), 0);
        line.reader.setInterval(-1);
        QVERIFY(line.reader.pollTimer());
        QVERIFY(!line.reader.pollTimer()->isActive());
        line.reader.setInterval(100);
        QVERIFY(line.reader.pollTimer()->isActive());
        QCOMPARE(line.reader.pollTimer()->interval(), 100);
        line.reader.setInterval(0);
        QVERIFY(!line.reader.pollTimer()->isActive());
        // The changes counted are to -1, to 100 and back to 0.
        QCOMPARE(interval.count(), 3);
    }

    void lateAnswerIsFollowedAtTheNextTick()
    {
        READER_FIXTURE(db);
        Line line;
        line.module.mode = UHFImitator::Late;
        line.tick();
        // Busy in the layer: a tick sends nothing and holds off a second.
        line.clock.advance(900);
        // The clock stands at 1000 ms, past the first hold-off, so this tick really looks at the
        // layer and finds the command still waiting.
        line.reader.onTimer();
        QCOMPARE(line.module.requests.size(), 1);
        line.module.release();
        // The clock has not moved since the hold-off was set, so it is the answer that lets the
        // reader go on at once.
        line.reader.onTimer();
        line.layer.onTimer();
        QCOMPARE(line.module.codes(), QList<uchar>({0x44, 0x80}));
    }

    void withoutProcessor()
    {
        READER_FIXTURE(db);
        FixedClock clock;
        UHFReader reader;
        LogCapture log;
        reader.onTimer();
        QVERIFY(log.contains(QtCriticalMsg, "Nije dodijeljen procesor za komande, ne moze se poslati"));
        // The command was not handed to anyone, so it keeps its initial state and can be tried
        // again.
        QCOMPARE(reader.command()->state(), Command::Init);
        // The failed attempt also holds the reader off; a second later it tries again and reports
        // the missing processor a second time.
        clock.advance(1000);
        reader.onTimer();
        QCOMPARE(log.count(QtCriticalMsg, "Nije dodijeljen procesor"), 2);
    }

    // This test runs in real time with both poll timers active, as bytes have to pass through a
    // pseudo-terminal pair.
    void overASerialLine()
    {
        READER_FIXTURE(db);
        PtyPair pty;
        QVERIFY(pty.isValid());
        auto answer = [](const QByteArray &data) { return UHFImitator::answerFrame(1, 0, data).toHex(); };
        const QByteArray clear = UHFFrame::request(1, 0x44, QByteArray()).toHex();
        const QByteArray identify = UHFFrame::request(1, 0x80, QByteArray()).toHex();
        const QByteArray getTag = UHFFrame::request(1, 0x40, hex("01")).toHex();
        // The peer works through the pairs in order, which is how the same fetch request gets a
        // tag the first time and only the three leading bytes the second. The closing clear gets
        // an empty reply, so the exchange stops there.
        SerialPeer device(pty.b(), 57600,
                          {{clear, answer(QByteArray())},
                           {identify, answer(hex("01"))},
                           {getTag, answer(hex("000000") + tagA)},
                           {getTag, answer(hex("000000"))},
                           {clear, ""}});
        QVERIFY(device.isReady());
        SerialPort port;
        port.setAddress(pty.a());
        port.setBaudRate(57600);
        Object::registerObject("/uhf-serial", &port);
        UHFProtocol layer;
        Object::registerObject("/uhf-serial-layer", &layer);
        layer.setSlave("/uhf-serial");
        UHFReader reader;
        reader.setProcessor("/uhf-serial-layer");
        QSignalSpy cardIn(&reader, &CardReader::cardIn);
        // Started only once the peer is ready on the other end and the layer and reader are wired,
        // so the first request meets a listener.
        port.start();
        QVERIFY(port.isOpen());
        layer.setInterval(50);
        reader.setInterval(100);
        QTRY_COMPARE_WITH_TIMEOUT(cardIn.count(), 1, 15000);
        QCOMPARE(cardIn.at(0).at(0).value<Card *>()->code(), QString::fromLatin1(tagA.toHex()));
        // The peer's record proves the order of requests on the wire, including the return to
        // clear after the fetch that brought no tag.
        QCOMPARE(device.finish(), QStringList({clear, identify, getTag, getTag, clear}));
        reader.setInterval(0);
        layer.setInterval(0);
    }
};

QTEST_MAIN(TestUHFReader)
#include "tst_uhfreader.moc"
