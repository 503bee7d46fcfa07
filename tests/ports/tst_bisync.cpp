/*
 * Tests Bisync framing in both directions, with a nullptr-constructed layer watched through its
 * sent and received signals. Written frames are compared with frames that a python script builds,
 * so an error shared by our writer and reader cannot hide. For reading, peerFrame() builds the
 * bytes, because a peer may compress runs that our CRC must see expanded. The read tests driven by
 * splits() feed the same bytes in different chunks to a new layer each time, since a half-read
 * frame is state that would leak into the next case.
 */
#include "Bisync.h"
#include "Checksum.h"
#include "LogCapture.h"
#include "Splits.h"
#include "TestEnv.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Frames built by python (crcmod's Modbus CRC, high byte first, DLE doubled
// in the payload only), independent of our writer.
QByteArray pythonFrame(const QByteArray &payload)
{
    // The payload travels as hex on stdin and the frame comes back as hex on stdout, so NUL,
    // newline and high bytes survive the pipe. The CRC is taken before the doubling: 41 10 42 is
    // checked as three bytes but sent as 41 10 10 42.
    const char *script = R"PY(
import sys, crcmod.predefined as p
data = bytes.fromhex(sys.stdin.read().strip())
crc = p.mkCrcFun('modbus')(data)
body = data.replace(b'\x10', b'\x10\x10')
sys.stdout.write((b'\x10\x02' + body + b'\x10\x03' + bytes([crc >> 8, crc & 0xFF])).hex())
)PY";
    return QByteArray::fromHex(TestEnv::run(TestEnv::python(), {"-c", script}, payload.toHex() + "\n"));
}

// A frame as the peer sends it: the CRC over the payload before its runs
// were compressed.
QByteArray peerFrame(const QByteArray &compressed, const QByteArray &expanded)
{
    // The CRC covers the expanded bytes while the body carries the compressed ones. For the body
    // 41 00 05 42 it is computed over 41, five zeros and 42, so a reader that checks before
    // expanding would reject the frame.
    const quint16 crc = crc16Modbus(expanded);
    QByteArray body;
    for (char c : compressed) {
        body.append(c);
        if (c == Bisync::DLE)
            body.append(c);
    }
    // The CRC goes out high byte first and is appended after the doubling loop, so a 0x10 in it
    // stays single.
    return QByteArray("\x10\x02", 2) + body + QByteArray("\x10\x03", 2) + char(crc >> 8) + char(crc & 0xFF);
}

// Takes the first argument of every recorded signal. Comparing the whole list checks number, order
// and content at once, so an extra or missing frame fails too.
QList<QByteArray> payloads(const QSignalSpy &spy)
{
    QList<QByteArray> out;
    for (const QList<QVariant> &args : spy)
        out.append(args.at(0).toByteArray());
    return out;
}

} // namespace

class TestBisync : public QObject
{
    Q_OBJECT

private slots:
    void writeMatchesIndependentFrames_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("text") << QByteArray("abc");
        QTest::newRow("empty") << QByteArray();
        // 41 10 42 10 10 43 must be sent as 41 10 10 42 10 10 10 10 43: each DLE is doubled on its
        // own, also when two stand next to each other.
        QTest::newRow("DLE in payload") << QByteArray::fromHex("411042101043");
        QTest::newRow("all bytes") << [] {
            QByteArray b;
            for (int i = 0; i < 256; ++i)
                b.append(char(i));
            return b;
        }();
    }

    void writeMatchesIndependentFrames()
    {
        QFETCH(QByteArray, payload);
        Bisync layer(nullptr);
        QSignalSpy spy(&layer, SIGNAL(sent(QByteArray)));
        const qint64 written = layer.write(payload);
        const QByteArray expected = pythonFrame(payload);
        // Even an empty payload makes a six-byte frame, 10 02 10 03 and two CRC bytes, so an empty
        // result means that the script gave no output.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(payloads(spy), QList<QByteArray>{expected});
        // write() returns the length of the whole frame, with the framing, doubled bytes and CRC
        // counted, not the payload length.
        QCOMPARE(written, qint64(expected.size()));
    }

    void crcByteDleIsNotDoubled()
    {
        // find a payload whose CRC holds a 0x10 byte
        QByteArray payload;
        // Decimal digits never contain 0x10, so any DLE found in the frame beyond the two framing
        // ones must come from the CRC.
        for (int i = 0; i < 100000; ++i) {
            const QByteArray candidate = QByteArray::number(i);
            const quint16 crc = crc16Modbus(candidate);
            if ((crc >> 8) == 0x10 || (crc & 0xFF) == 0x10) {
                payload = candidate;
                break;
            }
        }
        QVERIFY(!payload.isEmpty());
        Bisync writer(nullptr), reader(nullptr);
        QSignalSpy frames(&writer, SIGNAL(sent(QByteArray)));
        QSignalSpy got(&reader, SIGNAL(received(QByteArray)));
        writer.write(payload);
        const QByteArray frame = frames.at(0).at(0).toByteArray();
        QCOMPARE(frame, pythonFrame(payload));
        // Six bytes are DLE STX, DLE ETX and the two CRC bytes. A doubled CRC byte would make it
        // seven or more.
        QCOMPARE(frame.size(), payload.size() + 6);
        // The reader must take the two bytes after DLE ETX as they are, even if a chunk ends
        // between them. Otherwise a 0x10 there would look like the start of an escape.
        for (const Split &split : splits(frame)) {
            Bisync r(nullptr);
            QSignalSpy s(&r, SIGNAL(received(QByteArray)));
            for (const QByteArray &chunk : split.chunks)
                r.read(chunk);
            QVERIFY2(payloads(s) == QList<QByteArray>{payload}, qPrintable(split.name));
        }
    }

    void readUnframesAndExpands_data()
    {
        // Each row holds the raw line bytes, the payloads expected from them in order, and a piece
        // of the critical message, where an empty string means that the log is not checked.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QList<QByteArray>>("expected");
        QTest::addColumn<QString>("critical");

        QTest::newRow("DLE doubling undone") << peerFrame(QByteArray::fromHex("411042"), QByteArray::fromHex("411042"))
                                             << QList<QByteArray>{QByteArray::fromHex("411042")} << QString();
        // A 00 or FF byte is a run marker and the byte after it is the count, the marker included:
        // 00 05 becomes five zeros and ff 03 becomes three FF bytes.
        QTest::newRow("zero run") << peerFrame(QByteArray::fromHex("41000542"), QByteArray::fromHex("41000000000042"))
                                  << QList<QByteArray>{QByteArray::fromHex("41000000000042")} << QString();
        QTest::newRow("FF run") << peerFrame(QByteArray::fromHex("ff03"), QByteArray::fromHex("ffffff"))
                                << QList<QByteArray>{QByteArray::fromHex("ffffff")} << QString();
        // The count is a signed byte, so 0x80 is -128 and the pair 00 80 adds nothing: 41 00 80 41
        // 42 becomes 41 41 42.
        QTest::newRow("negative count is nothing") << peerFrame(QByteArray::fromHex("4100804142"), QByteArray("AAB"))
                                                   << QList<QByteArray>{"AAB"} << QString();
        // Bytes outside a frame are skipped, both before the first DLE STX and between two frames.
        QTest::newRow("two frames and noise") << QByteArray("noise") + peerFrame("one", "one") + "junk"
                                                     + peerFrame("two", "two")
                                              << QList<QByteArray>{"one", "two"} << QString();
        // A DLE STX inside an open frame throws away what was collected, so "half" is lost and
        // must not end up in front of "full".
        QTest::newRow("STX restarts") << QByteArray("\x10\x02half", 6) + peerFrame("full", "full")
                                      << QList<QByteArray>{"full"} << QString();
        QByteArray bad = peerFrame("abc", "abc");
        // XOR with 1 always changes the low CRC byte, whatever its value. The good frame behind it
        // shows that the reader is back in step after the drop.
        bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 1);
        QTest::newRow("CRC error dropped") << bad + peerFrame("ok", "ok") << QList<QByteArray>{"ok"}
                                           << QString("BisyncProtokol: CRC error");
        QTest::newRow("NAK") << QByteArray("\x10\x15", 2) + peerFrame("ok", "ok") << QList<QByteArray>{"ok"}
                             << QString("nije razumio komandu (CRC)");
        QTest::newRow("unknown escape") << QByteArray("\x10Z", 2) + peerFrame("ok", "ok") << QList<QByteArray>{"ok"}
                                        << QString("unknown escape command");
    }

    void readUnframesAndExpands()
    {
        QFETCH(QByteArray, line);
        QFETCH(QList<QByteArray>, expected);
        QFETCH(QString, critical);
        for (const Split &split : splits(line)) {
            // A new capture for each split keeps a message logged in an earlier round from
            // satisfying the check in this one.
            LogCapture log;
            log.setQuiet(true);
            Bisync layer(nullptr);
            QSignalSpy spy(&layer, SIGNAL(received(QByteArray)));
            for (const QByteArray &chunk : split.chunks)
                layer.read(chunk);
            QVERIFY2(payloads(spy) == expected, qPrintable(split.name));
            if (!critical.isEmpty())
                QVERIFY2(log.contains(QtCriticalMsg, critical), qPrintable(split.name));
        }
    }

    void runMarkerInLastPositionTakesCrcByteAsCount()
    {
        // payload "A" then a 0x00 marker; the peer's CRC high byte is then
        // read as the count, and the frame only checks if that expansion
        // is what the peer's CRC was computed over
        for (int n = 1; n < 127; ++n) {
            // The frame built below has no count byte of its own. It can only check when the CRC
            // high byte equals n, because that one byte then serves both as the count and as part
            // of the CRC.
            const QByteArray expanded = QByteArray("A") + QByteArray(n, '\0');
            const quint16 crc = crc16Modbus(expanded);
            if ((crc >> 8) != n)
                continue;
            Bisync layer(nullptr);
            QSignalSpy spy(&layer, SIGNAL(received(QByteArray)));
            // The literal is cut in two because a hex escape takes in every hex digit that
            // follows, so "\x02A" would be read as one character.
            QByteArray frame("\x10\x02" "A", 3);
            frame.append('\0').append("\x10\x03", 2).append(char(crc >> 8)).append(char(crc & 0xFF));
            layer.read(frame);
            QCOMPARE(payloads(spy), QList<QByteArray>{expanded});
            // One matching count is enough. The code below the loop is reached only if no n from 1
            // to 126 fits.
            return;
        }
        // no count matched the CRC: the marker still consumed the CRC byte
        LogCapture log;
        log.setQuiet(true);
        Bisync layer(nullptr);
        QSignalSpy spy(&layer, SIGNAL(received(QByteArray)));
        layer.read(QByteArray("\x10\x02" "A\0\x10\x03\x05\x06", 8));
        QCOMPARE(spy.count(), 0);
        QVERIFY(log.contains(QtCriticalMsg, "CRC error"));
    }

    void oversizedFrameIsDropped()
    {
        LogCapture log;
        log.setQuiet(true);
        Bisync layer(nullptr);
        QSignalSpy spy(&layer, SIGNAL(received(QByteArray)));
        // The frame is opened but never closed, so the payload grows past maxFrameSize and the
        // reader has to give up by itself.
        layer.read(QByteArray("\x10\x02", 2) + QByteArray(Bisync::maxFrameSize + 100, 'x'));
        QVERIFY(log.contains(QtWarningMsg, "predugacak okvir"));
        // Uses the same layer on purpose: after the drop it must look for a new DLE STX without
        // any reset from outside.
        layer.read(peerFrame("after", "after"));
        QCOMPARE(payloads(spy), QList<QByteArray>{"after"});
        // endless noise outside frames is bounded too
        layer.read(QByteArray(3 * Bisync::maxFrameSize, 'n'));
        layer.read(peerFrame("again", "again"));
        QCOMPARE(payloads(spy), (QList<QByteArray>{"after", "again"}));
    }
};

QTEST_MAIN(TestBisync)
#include "tst_bisync.moc"
