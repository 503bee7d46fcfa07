// The NFC reader as the controller's transport and as a polling card
// reader, against an imitated PN532 whose frames python builds and checks
// (LEN/LCS and DCS computed apart from our code).
#include "Card.h"
#include "LogCapture.h"
#include "PN532Frame.h"
#include "PN532Imitator.h"
#include "PN532Reader.h"
#include "ReaderFixture.h"
#include "SpyBytes.h"
#include "TestEnv.h"
#include "Timer.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Lines "A code data" give answer frames; lines "C frame" give the packet
// of a host command frame once python has checked it, or "bad".
QStringList pythonFrames(const QStringList &requests)
{
    // An answer frame is 00 00 ff, LEN, LCS, the body and DCS with a final 00. For code 02 and
    // data 32010607 the body is d5 03 32 01 06 07, so LEN is 06, LCS fa and DCS e8. The host frame
    // check wants n + 7 bytes in all, body byte d4 first and both sums zero modulo 256, then
    // prints the body without d4.
    const char *script = R"PY(
import sys
for line in sys.stdin.read().splitlines():
    kind, rest = line[0], line[2:].split()
    if kind == 'A':
        body = bytes([0xD5, (int(rest[0], 16) + 1) & 0xFF]) + bytes.fromhex(rest[1] if len(rest) > 1 else '')
        n = len(body)
        print((b'\x00\x00\xff' + bytes([n, (256 - n) % 256]) + body + bytes([(256 - sum(body)) % 256, 0])).hex())
    else:
        f = bytes.fromhex(rest[0])
        n = f[3]
        ok = f[:3] == b'\x00\x00\xff' and (n + f[4]) % 256 == 0 and len(f) == n + 7 \
            and f[5] == 0xD4 and sum(f[5:5 + n + 1]) % 256 == 0 and f[-1] == 0
        print(f[6:5 + n].hex() if ok else 'bad')
)PY";
    int code = -1;
    const QByteArray out = TestEnv::run(TestEnv::python(), {"-c", script}, requests.join('\n').toLatin1() + "\n", &code);
    // If python fails, the list is empty. A comparison with the expected packets then fails
    // instead of passing unchecked.
    if (code != 0)
        return {};
    return QString::fromLatin1(out).split('\n', Qt::SkipEmptyParts);
}

// code is the command being answered, not the code in the frame: the script adds one, so 02 gives
// a frame with 03. The result is empty when python did not run.
QByteArray answerFrame(uchar code, const QByteArray &data)
{
    const QStringList frames = pythonFrames({QStringLiteral("A %1 %2").arg(int(code), 2, 16, QChar('0')).arg(QString(data.toHex()))});
    return frames.isEmpty() ? QByteArray() : QByteArray::fromHex(frames.first().toLatin1());
}

// A reader wired to an imitated chip the way the component tables wire
// a reader to its serial port.
struct Rig
{
    PN532Reader reader;
    PN532Imitator chip;

    Rig()
    {
        reader.setObjectName("nfc");
        // Both objects live in one thread, so these connections are direct calls: the chip has the
        // command before the reader's emit returns, and a reply can arrive while the reader is
        // still inside its own call.
        QObject::connect(&reader, &PN532Reader::sent, &chip, &PN532Imitator::write);
        QObject::connect(&chip, &PN532Imitator::reply, &reader, &PN532Reader::read);
    }

    // The whole packet goes as the header, with no body. The size is cut to 8 bits, so packets
    // here must stay below 256 bytes.
    int8_t transmit(const QByteArray &packet)
    {
        return reader.transmitCommand(reinterpret_cast<const uint8_t *>(packet.constData()), uint8_t(packet.size()),
                                      nullptr, 0);
    }
};

// The one-byte command 02, used where a header pointer is needed.
const uint8_t firmware[1] = {0x02};

} // namespace

// The tests rely on the transport's result codes: a positive number is the count of data bytes, -1
// a wrong acknowledgement, -2 a time-out, -3 a damaged or unexpected frame and -4 too little room.
class TestPN532Reader : public QObject
{
    Q_OBJECT

private slots:
    void framesAgreeWithPython()
    {
        // 254 bytes is the longest packet: with the byte d4 in front the frame length is 255, the
        // most one LEN byte can hold.
        const QList<QByteArray> packets{hex("02"), hex("14011401"), hex("4a0100"), hex("40016004ffffffffffffdeadbeef"),
                                        QByteArray(200, '\xEE'), QByteArray(254, '\x01')};
        QStringList requests;
        for (const QByteArray &packet : packets) {
            const QByteArray frame =
                PN532Frame::command(reinterpret_cast<const uint8_t *>(packet.constData()), uint8_t(packet.size()), nullptr, 0);
            requests << "C " + QString::fromLatin1(frame.toHex());
        }
        QStringList expected;
        for (const QByteArray &packet : packets)
            expected << QString::fromLatin1(packet.toHex());
        QCOMPARE(pythonFrames(requests), expected);
        // The same frame by hand: LEN 02 and LCS fe add up to 256, and so do d4, 02 and DCS 2a.
        QCOMPARE(PN532Frame::command(firmware, 1, nullptr, 0), hex("0000ff02fed4022a00"));
        // Header and body go out as one packet; one too long for a frame is refused.
        const QByteArray body(250, '\x07');
        // Five bytes stand before the body of a frame, three of start and two of length, so mid(5,
        // 2) is d4 and the command byte.
        QCOMPARE(PN532Frame::command(firmware, 1, reinterpret_cast<const uint8_t *>(body.constData()), 250).mid(5, 2),
                 hex("d402"));
        // d4, one header byte and 254 body bytes make 256, one more than LEN can say. The result
        // is an empty array, not a cut frame.
        QVERIFY(PN532Frame::command(firmware, 1, reinterpret_cast<const uint8_t *>(body.constData()), 254).isEmpty());
    }

    void firstPollIdentifiesTheChip()
    {
        READER_FIXTURE(db);
        Rig rig;
        // Answers are stored under the command they belong to, so the chip can answer the three
        // commands of one poll in turn.
        rig.chip.answers[0x02] = answerFrame(0x02, hex("32010607"));
        rig.chip.answers[0x14] = answerFrame(0x14, QByteArray());
        rig.chip.answers[0x4A] = answerFrame(0x4A, hex("01010004080404a22b1a"));
        // The literal frame ties python's arithmetic to known bytes before the reader is tried
        // against it.
        QCOMPARE(rig.chip.answers[0x02], hex("0000ff06fad50332010607e800"));
        QSignalSpy chip(&rig.reader, &PN532Reader::chipChanged);
        QSignalSpy version(&rig.reader, &PN532Reader::versionChanged);
        QSignalSpy detected(&rig.reader, &CardReader::codeDetected);
        LogCapture log;
        // readTag returns when the whole poll is over, so the results can be checked at once.
        rig.reader.readTag();
        QCOMPARE(rig.reader.chip(), QString("PN532"));
        // The version comes from the second and third answer bytes, 01 and 06, and the chip's name
        // from the first, 32.
        QCOMPARE(rig.reader.version(), QString("1.6"));
        QCOMPARE(chip.count(), 1);
        QCOMPARE(version.count(), 1);
        QVERIFY(log.contains(QtInfoMsg, "Found chip "));
        QVERIFY(log.contains(QtInfoMsg, "Firmware ver. "));
        QVERIFY(log.contains(QtDebugMsg, "Found an ISO14443A card UID Length: "));
        QCOMPARE(detected.value(0).value(0).toString(), QString("04A22B1A"));
        QCOMPARE(rig.chip.wakeUps, 1);
        QCOMPARE(rig.chip.codes(), QList<uchar>({0x02, 0x14, 0x4A}));
        QCOMPARE(rig.chip.packets.at(2), hex("4a0100"));
        QCOMPARE(rig.chip.badFrames, 0);
        QVERIFY(ReaderFixture::card("04A22B1A", "mifare"));

        // Later polls do not ask again; a 7-byte UID is 14 characters.
        rig.chip.answers[0x4A] = answerFrame(0x4A, hex("0101004400" "0704a22b1a6f5380"));
        rig.reader.readTag();
        // Codes 14 and 4A are sent again on the second poll, while 02 stays at one because the
        // version is known.
        QCOMPARE(rig.chip.codes(), QList<uchar>({0x02, 0x14, 0x4A, 0x14, 0x4A}));
        QCOMPARE(detected.value(1).value(0).toString(), QString("04A22B1A6F5380"));
        // A UID longer than the poll's 7 bytes is no card.
        rig.chip.answers[0x4A] = answerFrame(0x4A, hex("0101004400" "0a0102030405060708090a"));
        rig.reader.readTag();
        QCOMPARE(detected.count(), 2);
        // An empty version makes the next poll identify the chip again.
        rig.reader.setVersion(QString());
        rig.reader.readTag();
        // Three polls have sent 3 + 2 + 2 = 7 commands, so index 7 is the first command of the
        // fourth.
        QCOMPARE(rig.chip.codes().mid(7, 1), QList<uchar>({0x02}));
    }

    void answersInPieces()
    {
        READER_FIXTURE(db);
        Rig rig;
        // The frames reach read() in parts, so the reader has to collect them and go on waiting
        // until a frame is complete.
        rig.chip.delivery = PN532Imitator::InPieces;
        rig.chip.answers[0x02] = answerFrame(0x02, hex("32010607"));
        rig.chip.answers[0x14] = answerFrame(0x14, QByteArray());
        rig.chip.answers[0x4A] = answerFrame(0x4A, hex("01010004080404a22b1a"));
        QSignalSpy detected(&rig.reader, &CardReader::codeDetected);
        rig.reader.readTag();
        QCOMPARE(rig.reader.version(), QString("1.6"));
        QCOMPARE(detected.value(0).value(0).toString(), QString("04A22B1A"));
    }

    void noChip()
    {
        READER_FIXTURE(db);
        Rig rig;
        // Without acknowledgements every transmit fails, starting with the version request.
        rig.chip.acknowledge = false;
        LogCapture log;
        QSignalSpy detected(&rig.reader, &CardReader::codeDetected);
        rig.reader.readTag();
        rig.reader.readTag();
        QCOMPARE(rig.reader.lastError(), QString("Didn't find PN53x board"));
        // Two polls fail in the same way, but the message is logged once as critical and once as a
        // warning, so a missing chip does not raise a critical message on each poll.
        QCOMPARE(log.count(QtCriticalMsg, "Didn't find PN53x board"), 1);
        QCOMPARE(log.count(QtWarningMsg, "Didn't find PN53x board"), 1);
        QVERIFY(rig.reader.chip().isEmpty());
        QVERIFY(rig.reader.version().isEmpty());
        // Each poll still tries the configuration and the target list.
        QCOMPARE(rig.chip.codes(), QList<uchar>({0x02, 0x14, 0x4A, 0x02, 0x14, 0x4A}));
        QCOMPARE(detected.count(), 0);
    }

    void noCardInTheField()
    {
        READER_FIXTURE(db);
        Rig rig;
        // A known version skips the identification, so the time measured below is that of the
        // configuration and the target list.
        rig.reader.setVersion("1.6");
        rig.chip.answers[0x14] = answerFrame(0x14, QByteArray());
        QSignalSpy detected(&rig.reader, &CardReader::codeDetected);
        QElapsedTimer took;
        took.start();
        rig.reader.readTag();
        // InListPassiveTarget is awaited for a second.
        QVERIFY(took.elapsed() >= 990);
        QCOMPARE(detected.count(), 0);
        // 4A was sent and acknowledged, but the chip has no answer for it. The poll therefore ends
        // by time-out and not by a failed transmit.
        QCOMPARE(rig.chip.codes(), QList<uchar>({0x14, 0x4A}));
    }

    void transportErrors_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("room");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("warning");
        const QByteArray good = answerFrame(0x02, hex("32010607"));
        QTest::newRow("good") << good << 64 << 4 << "";
        // The room counts data bytes alone: the four of this answer fit a room of 4, without space
        // for the frame around them. With 3 the result is -4 and nothing is logged.
        QTest::newRow("exactly the room") << good << 4 << 4 << "";
        QTest::newRow("more data than room") << good << 3 << -4 << "";
        // This frame is sound but carries response code 05, while command 02 expects 03.
        QTest::newRow("wrong response code") << answerFrame(0x04, hex("32010607")) << 64 << -3 << "Command error";
        // The damaged rows work on copies of good with one byte changed each. Here it is the data
        // checksum, next to last, which goes from e8 to e9.
        QByteArray sum = good;
        sum[sum.size() - 2] = char(sum.at(sum.size() - 2) + 1);
        QTest::newRow("data checksum") << sum << 64 << -3 << "Checksum error";
        // The last byte must be 00; anything else is reported with the same message as a bad
        // checksum.
        QByteArray post = good;
        post[post.size() - 1] = '\x01';
        QTest::newRow("postamble") << post << 64 << -3 << "Checksum error";
        QByteArray start = good;
        start[2] = '\xFE';
        QTest::newRow("preamble") << start << 64 << -3 << "Preamble error";
        // Byte 4 is the length checksum. It has to be checked before LEN is relied on for reading
        // the rest.
        QByteArray length = good;
        length[4] = char(length.at(4) + 1);
        QTest::newRow("length checksum") << length << 64 << -3 << "Length error";
        // Nine of the 13 bytes arrive. The reader waits for the others until the time runs out, so
        // this is -2, not a damaged frame.
        QTest::newRow("cut short") << good.left(9) << 64 << -2 << "";
        QTest::newRow("nothing") << QByteArray() << 64 << -2 << "";
    }

    void transportErrors()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, room);
        QFETCH(int, result);
        QFETCH(QString, warning);
        Rig rig;
        rig.chip.answers[0x02] = answer;
        LogCapture log;
        // The acknowledgement is good in every row, so the result below comes from the answer
        // alone.
        QCOMPARE(rig.transmit(hex("02")), int8_t(0));
        uint8_t buffer[64];
        QCOMPARE(int(rig.reader.receiveResponse(buffer, uint8_t(room), 30)), result);
        if (result > 0)
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer), result), hex("32010607"));
        // Rows without a text also require that no warning was logged, since time-outs and lack of
        // room are told by the result alone.
        if (!warning.isEmpty())
            QVERIFY(log.contains(QtWarningMsg, warning));
        else
            QCOMPARE(log.count(QtWarningMsg, ""), 0);
    }

    void acknowledgement()
    {
        Rig rig;
        QCOMPARE(rig.transmit(hex("02")), int8_t(0));
        QCOMPARE(rig.chip.packets.last(), hex("02"));
        rig.chip.acknowledge = false;
        QCOMPARE(rig.transmit(hex("02")), int8_t(-2));
        // Something that is not the acknowledgement.
        rig.chip.acknowledge = true;
        // The chip's own replies are cut off so that the bytes sent in the next line are the only
        // input.
        disconnect(&rig.chip, &PN532Imitator::reply, &rig.reader, &PN532Reader::read);
        // An acknowledgement is 00 00 ff 00 ff 00. This one has the right length and one wrong
        // byte, so the result is -1 and not the -2 of a missing one.
        connect(&rig.reader, &PN532Reader::sent, &rig.reader, [&](QByteArray) { rig.reader.read(hex("0000ff01ff00")); });
        QCOMPARE(rig.transmit(hex("02")), int8_t(-1));
    }

    // An answer that comes after its time-out is not taken for the next one.
    void lateAnswerIsDropped()
    {
        Rig rig;
        rig.chip.delivery = PN532Imitator::Late;
        // The answer takes 60 ms, longer than the 20 ms the reader waits and shorter than the 100
        // ms pause, so it is in the reader's input before the second command goes out.
        rig.chip.lateMs = 60;
        rig.chip.answers[0x02] = answerFrame(0x02, hex("32010607"));
        uint8_t buffer[64];
        QCOMPARE(rig.transmit(hex("02")), int8_t(0));
        QCOMPARE(int(rig.reader.receiveResponse(buffer, 64, 20)), -2);
        QTest::qWait(100);
        rig.chip.delivery = PN532Imitator::AtOnce;
        // The second answer differs from the first, so a leftover frame would show in the bytes
        // compared. The transmit has to discard old input before it sends.
        rig.chip.answers[0x02] = answerFrame(0x02, hex("32010700"));
        QCOMPARE(rig.transmit(hex("02")), int8_t(0));
        QCOMPARE(int(rig.reader.receiveResponse(buffer, 64, 20)), 4);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer), 4), hex("32010700"));
    }

    void oneReceiveAfterAnError()
    {
        // After an error the rest of the frame waits until the next transmit.
        Rig rig;
        rig.chip.answers[0x02] = answerFrame(0x04, hex("32010607"));
        uint8_t buffer[64];
        LogCapture log;
        QCOMPARE(rig.transmit(hex("02")), int8_t(0));
        QCOMPARE(int(rig.reader.receiveResponse(buffer, 64, 20)), -3);
        // The reader has taken seven bytes, up to the unexpected response code 05. The next one
        // waiting is the first data byte, 32.
        QCOMPARE(int(rig.reader.receive(1, 0, buffer)), 1);
        QCOMPARE(buffer[0], uint8_t(0x32));
    }

    void onePollAtATime()
    {
        READER_FIXTURE(db);
        Rig rig;
        rig.reader.setVersion("1.6");
        // A delay of 30 ms keeps the first poll waiting in an event loop, where the timer below
        // can fire and call readTag again.
        rig.chip.delivery = PN532Imitator::Late;
        rig.chip.lateMs = 30;
        rig.chip.answers[0x14] = answerFrame(0x14, QByteArray());
        rig.chip.answers[0x4A] = answerFrame(0x4A, hex("01010004080404a22b1a"));
        // A tick that comes while the reader waits inside a poll.
        rig.chip.onCommand[0x14] = [&] { QTimer::singleShot(0, &rig.reader, &PN532Reader::readTag); };
        QSignalSpy detected(&rig.reader, &CardReader::codeDetected);
        rig.reader.readTag();
        // The inner call has to return without waking the chip. It is not made up for later
        // either: one wake-up and one detection remain.
        QCOMPARE(rig.chip.wakeUps, 1);
        QCOMPARE(detected.count(), 1);
    }

    void pollingTimer()
    {
        Rig rig;
        rig.chip.acknowledge = false;
        QSignalSpy interval(&rig.reader, &PN532Reader::intervalChanged);
        // The timer does not exist until start() is called.
        QVERIFY(!rig.reader.pollTimer());
        rig.reader.setInterval(300);
        // Setting the value the reader already has emits nothing, so 300 is its interval from the
        // beginning.
        QCOMPARE(interval.count(), 0);
        rig.reader.start();
        QCOMPARE(rig.reader.pollTimer()->interval(), 300);
        QVERIFY(rig.reader.pollTimer()->isActive());
        rig.reader.setInterval(1000);
        QCOMPARE(interval.count(), 1);
        // A new interval is announced at once, but the running timer keeps the old one until
        // start() is called again.
        QCOMPARE(rig.reader.pollTimer()->interval(), 300);
        rig.reader.start();
        QCOMPARE(rig.reader.pollTimer()->interval(), 1000);
        rig.reader.pollTimer()->stop();
    }

    void floodIsDropped()
    {
        Rig rig;
        LogCapture log;
        // The input may hold exactly maxInput bytes; the one byte after that goes over the limit.
        rig.reader.read(QByteArray(PN532Reader::maxInput, '\x55'));
        rig.reader.read(hex("00"));
        QVERIFY(log.contains(QtWarningMsg, "Previse primljenih podataka"));
        uint8_t byte;
        // Not just the extra byte is gone: nothing is left to receive, and with no waiting time
        // the result is the time-out code.
        QCOMPARE(rig.reader.receive(1, 0, &byte), -2);
    }
};

// The macro creates the application object, which the timers and waiting event loops of these
// tests need.
QTEST_MAIN(TestPN532Reader)
#include "tst_pn532reader.moc"
