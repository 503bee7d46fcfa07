// The binary reader: packets checked by XOR and CRC-8 (the CRC recomputed
// by python3-crcmod), fed in every split, bounded against noise, answered
// with accept and refuse packets; and once over a real serial line.
#include "CardReaderEMI.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "PythonCrc8.h"
#include "ReaderFixture.h"
#include "SerialFixture.h"
#include "SerialPort.h"
#include "SpyBytes.h"
#include "TestEnv.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The packet with its CRC appended by the python oracle.
QByteArray sealed(const QByteArray &body)
{
    // Anything but one result gives an empty array, which callers can test for.
    const QList<int> crc = pythonCrc8({body});
    return crc.size() == 1 ? body + char(crc.first()) : QByteArray();
}

} // namespace

// Feeds packets to the reader and watches its signals and log. The CRC comes from a separate
// implementation, so the reader's own CRC code is not checked against itself.
class TestBinaryReader : public QObject
{
    Q_OBJECT

private slots:
    // Checks the oracle alone, without the reader. When this fails, the other results that rest on
    // sealed() say nothing about the reader.
    void crcOfTheOracle()
    {
        // The catalogue's check value, and the CRC the packet example carries.
        QCOMPARE(pythonCrc8({"123456789", hex("0100811122334444")}), QList<int>({0x97, 0x1C}));
    }

    void packets_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QStringList>("codes");
        // An empty text means that the log is not looked at for that row.
        QTest::addColumn<QString>("logged");
        const QByteArray good = sealed(hex("0100811122334444"));
        // Without the oracle the rows would be built from empty packets, so the table stops here.
        QVERIFY(!good.isEmpty());
        // The four code bytes 11 22 33 44 are written in reverse order in the code. The byte after
        // them is their XOR: 11 ^ 22 ^ 33 = 00, and 00 ^ 44 = 44.
        QTest::newRow("card") << good << QStringList{"44332211"} << " primaknuta kartica ";
        // The marker value 81 comes again as the first code byte and as the XOR; neither may start
        // a new packet.
        QTest::newRow("marker among the code bytes") << sealed(hex("0100818100000081")) << QStringList{"00000081"} << "";
        QTest::newRow("two packets") << good + sealed(hex("01008101020304" "04")) << QStringList{"44332211", "04030201"}
                                     << "";
        // The XOR should be 44. The CRC is computed over the wrong 45 and so is right, which
        // leaves the XOR check alone to refuse the packet.
        QTest::newRow("xor wrong") << sealed(hex("0100811122334445")) << QStringList{} << " cxor greska koda kartice";
        QTest::newRow("another reader") << sealed(hex("0200811122334444")) << QStringList{}
                                        << "Adresa citaca nije prepoznata ";
        // The stray byte costs the first packet, which fails its CRC. The second one must be read
        // again, hence one code from two packets.
        QTest::newRow("stray byte before") << hex("55") + good + good << QStringList{"44332211"} << " crc8 greska paketa";
        // A marker with no room for the address before it opens no packet.
        QTest::newRow("marker at the start") << hex("008111223344441c") + good + good << QStringList{"44332211"}
                                             << " crc8 greska paketa";
        // Noise never runs past the buffer; the line recovers.
        QTest::newRow("noise longer than the buffer") << QByteArray(150, '\x00') + good + good << QStringList{"44332211"}
                                                       << " paket duzi od ";
        QTest::newRow("marker near the end of the buffer") << QByteArray(64, '\x00') + hex("81") + QByteArray(10, '\x00')
                                                                  + good + good
                                                           << QStringList{"44332211"} << " paket duzi od ";
    }

    void packets()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QStringList, codes);
        QFETCH(QString, logged);
        READER_FIXTURE(db);
        // The same stream is cut into chunks in different ways, and the outcome may not depend on
        // where the cuts fall.
        for (const Split &split : feedings(stream)) {
            // A new reader for each split, so no half packet is carried from one to the next.
            CardReaderEMI reader;
            reader.setObjectName("emi");
            QSignalSpy detected(&reader, &CardReader::codeDetected);
            QSignalSpy received(&reader, &CardReaderEMI::received);
            LogCapture log;
            log.setQuiet(true);
            for (const QByteArray &chunk : split.chunks)
                reader.read(chunk);
            QVERIFY2(texts(detected) == codes, qPrintable(split.name + ": " + texts(detected).join(',')));
            // The received signal passes on the raw bytes, including noise and refused packets.
            QCOMPARE(joined(received), stream);
            if (!logged.isEmpty())
                QVERIFY2(log.contains(logged), qPrintable(split.name));
        }
        // The code must also have become a card, under the type "mifare".
        if (!codes.isEmpty())
            QVERIFY(ReaderFixture::card(codes.first(), "mifare"));
    }

    // Nine bytes with three changes each make 27 packets. No flip mask is zero, so the byte really
    // differs each time.
    void everySingleByteChangeIsCaught()
    {
        READER_FIXTURE(db);
        const QByteArray good = sealed(hex("0100811122334444"));
        for (int at = 0; at < good.size(); ++at) {
            for (const uchar flip : {0x01, 0x80, 0xFF}) {
                QByteArray bad = good;
                bad[at] = char(bad.at(at) ^ flip);
                CardReaderEMI reader;
                QSignalSpy detected(&reader, &CardReader::codeDetected);
                LogCapture log;
                log.setQuiet(true);
                reader.read(bad);
                // A changed marker opens no packet at all; anything else fails the CRC.
                QVERIFY2(detected.isEmpty(), qPrintable(bad.toHex()));
                // Byte 2 is the marker 81. Without it no packet is opened, so no CRC error can be
                // logged either.
                if (at != 2)
                    QVERIFY2(log.contains(QtCriticalMsg, " crc8 greska paketa"), qPrintable(bad.toHex()));
            }
        }
    }

    void pauseInsideAPacket()
    {
        READER_FIXTURE(db);
        // The pause is made by moving this clock, so the test need not wait.
        FixedClock clock;
        const QByteArray good = sealed(hex("0100811122334444"));
        // The two pauses are 1 ms apart, on either side of the limit. A pause equal to the limit
        // still keeps the packet.
        for (const qint64 pause : {qint64(50000), qint64(50001)}) {
            CardReaderEMI reader;
            reader.setObjectName("emi");
            QSignalSpy detected(&reader, &CardReader::codeDetected);
            LogCapture log;
            // Address, spare byte, marker and the first code byte: the packet is open but far from
            // complete when the pause comes.
            reader.read(good.left(4));
            clock.advance(pause);
            reader.read(good.mid(4));
            const bool dropped = pause > CardReaderEMI::maxPauseMs;
            // Once the first half is dropped, the second half holds no marker and can't make a
            // card by itself.
            QCOMPARE(detected.count(), dropped ? 0 : 1);
            QCOMPARE(log.contains(QtWarningMsg, " ponisten paket na znaku br "), dropped);
            if (dropped)
                QVERIFY(log.contains("50001"));
        }
    }

    // The signal order follows the calls, so the first packet sent is the accept and the second
    // the refuse.
    void answers()
    {
        CardReaderEMI reader;
        QSignalSpy sent(&reader, &CardReaderEMI::sent);
        reader.accept();
        reader.refuse();
        QCOMPARE(sent.count(), 2);
        const QByteArray accept = sent.at(0).at(0).toByteArray();
        const QByteArray refuse = sent.at(1).at(0).toByteArray();
        QCOMPARE(accept, hex("00018015007997a5a32c61"));
        // Only the ten bytes before the CRC are written out here; the eleventh is checked against
        // the oracle below.
        QCOMPARE(refuse.left(10), hex("0001801200878787772b"));
        // The last byte is the CRC-8 of the first ten, as crcmod computes it.
        QCOMPARE(pythonCrc8({accept.left(10), refuse.left(10)}), QList<int>({uchar(accept.at(10)), uchar(refuse.at(10))}));
        // Accept and refuse only speak to the reader: the decision signals are the access side's.
        QSignalSpy success(&reader, &CardReader::success);
        reader.accept();
        QCOMPARE(success.count(), 0);
    }

    void unsafeIsOnlyReported()
    {
        READER_FIXTURE(db);
        CardReaderEMI reader;
        QSignalSpy changed(&reader, &CardReaderEMI::unsafeChanged);
        // False is already the value at the start and the second true repeats the first, so of the
        // three calls just one signals a change.
        reader.setUnsafe(false);
        reader.setUnsafe(true);
        reader.setUnsafe(true);
        QCOMPARE(changed.count(), 1);
        QSignalSpy detected(&reader, &CardReader::codeDetected);
        reader.read(sealed(hex("0100811122334444")));
        // Being unsafe does not stop the reading of cards.
        QCOMPARE(detected.count(), 1);
    }

    // Joins port and reader by signals alone: bytes from the port go into the reader, and what the
    // reader sends goes back out through the port.
    void overASerialLine()
    {
        READER_FIXTURE(db);
        // The two ends of one pseudo-terminal: the port opens one, the imitated device the other.
        PtyPair pty;
        QVERIFY(pty.isValid());
        const QByteArray good = sealed(hex("0100811122334444"));
        const QByteArray accept = hex("00018015007997a5a32c61");
        // The device sends noise and a card, then waits for the host's accept.
        SerialPeer device(pty.b(), 9600, {{"", "5555" + good.toHex() + good.toHex()}, {accept.toHex(), ""}});
        QVERIFY(device.isReady());
        SerialPort port;
        port.setAddress(pty.a());
        port.setBaudRate(9600);
        CardReaderEMI reader;
        connect(&port, SIGNAL(received(QByteArray)), &reader, SLOT(read(QByteArray)));
        connect(&reader, SIGNAL(sent(QByteArray)), &port, SLOT(write(QByteArray)));
        // The reader has no answer of its own for a card; this connection makes the accept follow
        // the card's entry.
        connect(&reader, &CardReader::cardIn, &reader, &CardReaderEMI::accept);
        QSignalSpy cardIn(&reader, &CardReader::cardIn);
        LogCapture log;
        // Started after the connections and the spy, so the first bytes from the device find their
        // receivers.
        port.start();
        QVERIFY(port.isOpen());
        // Waits in the event loop, since the bytes arrive asynchronously. The noise spoils the
        // first copy of the packet, so the two copies yield one card.
        QTRY_COMPARE(cardIn.count(), 1);
        // The device must have received one accept and nothing else.
        QCOMPARE(device.finish(), QStringList{accept.toHex()});
        QVERIFY(log.contains(QtCriticalMsg, " crc8 greska paketa"));
    }
};

QTEST_MAIN(TestBinaryReader)
#include "tst_binaryreader.moc"
