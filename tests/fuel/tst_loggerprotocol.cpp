// The data logger bus without a database: the request frame and its check
// byte against python3-crcmod, the frame reader fed whole and in every
// split (noise, repeated start bytes, bad checks, impossible lengths), and
// the records taken from a frame, bounded by its data.
#include "LogCapture.h"
#include "LoggerFrameReader.h"
#include "LoggerImitator.h"
#include "LoggerRecord.h"
#include "PythonCrc8.h"
#include "Splits.h"
#include "T_Loger.h"

#include <QtTest>

namespace {

// What the reader made of a stream: "frame <hex>", "crc <hex>" or "length".
QStringList readAll(const QList<QByteArray> &chunks)
{
    // One reader takes the whole stream, so a frame cut between two chunks still completes; a new
    // reader for each chunk would lose it.
    LoggerFrameReader reader;
    QStringList results;
    for (const QByteArray &chunk : chunks) {
        for (const char byte : chunk) {
            switch (reader.take(uchar(byte))) {
            case LoggerFrameReader::Pending:
                break;
            case LoggerFrameReader::Frame:
                results << "frame " + reader.frame().toHex();
                break;
            case LoggerFrameReader::BadCheck:
                results << "crc " + reader.frame().toHex();
                break;
            case LoggerFrameReader::BadLength:
                results << "length";
                break;
            }
        }
    }
    return results;
}

const quint8 noFlags[4] = {};

QByteArray goodFrame()
{
    return LoggerImitator::frame(0x00, 0x11, 7,
                                 LoggerImitator::stateRecord(16, 3, 2, noFlags)
                                     + LoggerImitator::dispensingRecord('b', 2, 1, 12345, 99999));
}

} // namespace

class TestLoggerProtocol : public QObject
{
    Q_OBJECT

private slots:
    // Starts at sequence 255 so that three polls show it wrapping: the fifth byte reads ff, 00,
    // 01. Address 0x23 appears as the third byte.
    void requestFrameCarriesCrcmodCheck()
    {
        T_Loger logger;
        logger.address = 0x23;
        logger.sequence = 255;
        QList<QByteArray> sent;
        QList<QByteArray> bodies;
        // The request without a controller is still built; sequence wraps.
        for (int i = 0; i < 3; ++i) {
            logger.state = T_Loger::Due;
            logger.poll();
            QCOMPARE(logger.state, int(T_Loger::Sent));
            // Copied out, since the next poll writes its request into the same buffer.
            const QByteArray frame(reinterpret_cast<const char *>(logger.txFrame), logger.txLength);
            sent << frame;
            // The check covers the first nine bytes, start byte included; the tenth is the check
            // itself.
            bodies << frame.left(9);
        }
        // The sixth byte, 04, counts the three data bytes 03 62 00 and the check byte behind them.
        QCOMPARE(sent.at(0).left(9).toHex(), QByteArray("d5002300ff04036200"));
        QCOMPARE(sent.at(0).size(), 10);
        QCOMPARE(quint8(sent.at(1).at(4)), quint8(0));
        QCOMPARE(quint8(sent.at(2).at(4)), quint8(1));
        // The reply frames the imitator writes check the same way.
        bodies << goodFrame().chopped(1) << QByteArray(1, '\xff');
        const QList<int> expected = pythonCrc8(bodies);
        QCOMPARE(expected.size(), bodies.size());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(int(quint8(sent.at(i).at(9))), expected.at(i));
        QCOMPARE(int(quint8(goodFrame().back())), expected.at(3));
    }

    void frameStreams_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("results");

        const QByteArray good = goodFrame();
        QByteArray bad = good;
        // Flips a bit in the data, past the length byte at index 5, so the reader still takes the
        // frame whole and only the check disagrees.
        bad[8] = char(bad.at(8) ^ 0x01);
        const QByteArray empty = LoggerImitator::frame(0x00, 0x11, 1, {});
        QByteArray zeroLength = QByteArray::fromHex("d500001101");
        zeroLength += char(0);
        QByteArray tooLong = QByteArray::fromHex("d500001101");
        tooLong += char(LoggerFrameReader::maxDataLength + 1);
        // The length counts the check byte as well, so maxDataLength - 1 bytes of records give the
        // largest length allowed; tooLong above is one past it.
        const QByteArray longest = LoggerImitator::frame(0, 0x11, 1, QByteArray(LoggerFrameReader::maxDataLength - 1, 2));

        QTest::newRow("one frame") << good << QStringList{"frame " + good.toHex()};
        QTest::newRow("two frames") << good + empty << QStringList{"frame " + good.toHex(), "frame " + empty.toHex()};
        // The noise has a D5 of its own, followed by 07 where a frame has 00; the reader has to
        // drop that start and still catch the real one.
        QTest::newRow("noise before") << QByteArray("\x01\x02\xd5\x07 ", 5) + good << QStringList{"frame " + good.toHex()};
        // The second D5 has to count as a new start. Were it merely refused as a wrong second
        // byte, the frame behind it would be lost.
        QTest::newRow("repeated start byte") << QByteArray(1, char(0xD5)) + good << QStringList{"frame " + good.toHex()};
        QTest::newRow("bad check, then good") << bad + good
                                              << QStringList{"crc " + bad.toHex(), "frame " + good.toHex()};
        QTest::newRow("data length 0 dropped") << zeroLength + good << QStringList{"length", "frame " + good.toHex()};
        QTest::newRow("data past the buffer dropped")
            << tooLong + QByteArray(70, 0x11) + good << QStringList{"length", "frame " + good.toHex()};
        QTest::newRow("longest frame fits") << longest << QStringList{"frame " + longest.toHex()};
        // Once a frame has begun, the length decides its end, so a D5 in its header or data must
        // not restart the reader.
        QTest::newRow("start byte inside a frame is data")
            << LoggerImitator::frame(0, 0xD5, 0xD5, QByteArray("\x03\xd5\x00", 3))
            << QStringList{"frame " + LoggerImitator::frame(0, 0xD5, 0xD5, QByteArray("\x03\xd5\x00", 3)).toHex()};
    }

    void frameStreams()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, results);
        // Results must not depend on where the stream is cut. The message reads the split a second
        // time to show what came out.
        for (const Split &split : splits(stream) + randomSplits(stream, 4, 11))
            QVERIFY2(readAll(split.chunks) == results, qPrintable(split.name + ": " + readAll(split.chunks).join(", ")));
    }

    void recordsOfAFrame_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QString>("types");
        QTest::addColumn<QString>("problem"); // fragment; empty: none

        const QByteArray state = LoggerImitator::stateRecord(16, 3, 2, noFlags);
        const QByteArray dispensing = LoggerImitator::dispensingRecord('m', 2, 1, 12345, 99999);
        QTest::newRow("state and dispensing") << state + dispensing << "sm" << "";
        QTest::newRow("no records") << QByteArray() << "" << "";
        // A record's first byte is its length, counting itself and the type: 03 r 05, then 02 t,
        // then 02 z.
        QTest::newRow("notices") << QByteArray("\x03r\x05\x02t\x02z", 7) << "rtz" << "";
        // A length of 0 would leave the walk on the same byte, so reading stops there and the
        // dispensing behind it is not listed.
        QTest::newRow("length 0 ends the frame") << state + QByteArray("\x00s", 2) + dispensing << "s" << "duzine 0";
        QTest::newRow("length past the data") << state + QByteArray("\x20m\x01", 3) << "s" << "izlazi iz okvira";
        // Here the stated length of 3 fits the data, but the fixed fields of an m record would run
        // past its end.
        QTest::newRow("short record whose fields would pass the data")
            << state + QByteArray("\x03m\x01", 3) << "s" << "prekratak";
        // The fixed fields may read into the next record, as the logger's
        // own decoder does, while they stay inside the data.
        QTest::newRow("short record, fields inside the data")
            << QByteArray("\x03s\x10", 3) + dispensing << "sm" << "";
    }

    void recordsOfAFrame()
    {
        QFETCH(QByteArray, records);
        QFETCH(QString, types);
        QFETCH(QString, problem);
        const QByteArray frame = LoggerImitator::frame(0, 0x11, 1, records);
        QString found;
        // Takes the whole frame, header and check byte included; records read before a problem
        // stay in the list.
        const QList<LoggerRecord> list
            = LoggerRecord::fromFrame(reinterpret_cast<const uchar *>(frame.constData()), frame.size(), &found);
        QString listed;
        for (const LoggerRecord &record : list) {
            listed += QChar(record.type);
            // The size goes by the type, whatever length the record states: the three-byte s
            // record above is filled up from the dispensing behind it.
            QCOMPARE(record.bytes.size(), LoggerRecord::readSize(record.type));
        }
        QCOMPARE(listed, types);
        if (problem.isEmpty())
            QVERIFY2(found.isEmpty(), qPrintable(found));
        else
            QVERIFY2(found.contains(problem), qPrintable(found));
    }

    void dispensingFields()
    {
        // The four bytes of each number differ, so one read in the wrong place or order changes
        // the value. Offsets count from the record's length byte: single bytes at 2 and 3, numbers
        // at 5 to 8 and 10 to 13, and the byte between them at 9.
        const QByteArray frame = LoggerImitator::frame(
            0, 0x11, 1, LoggerImitator::dispensingRecord('b', 7, 5, 0xFEDCBA98, 0x01020304, 0x42));
        QString problem;
        const QList<LoggerRecord> list
            = LoggerRecord::fromFrame(reinterpret_cast<const uchar *>(frame.constData()), frame.size(), &problem);
        QCOMPARE(list.size(), 1);
        QCOMPARE(int(list.at(0).byte(2)), 7);
        QCOMPARE(int(list.at(0).byte(3)), 5);
        QCOMPARE(list.at(0).number(5), 0xFEDCBA98u);
        QCOMPARE(int(list.at(0).byte(9)), 0x42);
        QCOMPARE(list.at(0).number(10), 0x01020304u);
    }
};

QTEST_GUILESS_MAIN(TestLoggerProtocol)
#include "tst_loggerprotocol.moc"
