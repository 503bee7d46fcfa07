// PortSerial: the POSIX backend over a socat pty pair with a python3-serial
// device, and the fake backend for modem lines, line errors and failures.
#include "FakeSerialBackend.h"
#include "LogCapture.h"
#include "PortSerial.h"
#include "PosixSerialBackend.h"
#include "SerialFixture.h"
#include "SpyBytes.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <termios.h>

// The enum has to be a known metatype to be used as a column in a test data table.
Q_DECLARE_METATYPE(SerialBackend::OpenStep)

namespace {

// Starts a PortSerial on the fake line and waits until it is open.
bool startOnFake(PortSerial &port, FakeSerialBackend *&fake)
{
    // The fake is handed to the port and also returned through the reference, so the test can
    // script it. No test deletes it.
    fake = new FakeSerialBackend;
    // The backend has to be in place before start, because the port opens its line through it.
    port.setBackend(fake);
    port.start();
    // Opening happens in the port's thread, so this runs the event loop until the state is Ready
    // and gives false after 5 seconds.
    return QTest::qWaitFor([&port]() { return port.openState() == PortSerial::Ready; }, 5000);
}

} // namespace

// The pty tests prove that real bytes and the speed get through. What a pty cannot produce, such
// as modem lines, line errors or failing calls, is scripted on the fake backend.
class TestSerialThread : public QObject
{
    Q_OBJECT

private slots:
    void posixRoundTrip()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        // Two exchanges in hex: "hello" is answered with "abcde", "ping" with "xyz".
        SerialPeer device(pty.b(), 38400, {{"68656c6c6f", "6162636465"}, {"70696e67", "78797a"}});
        QVERIFY(device.isReady());

        PortSerial port;
        port.setObjectName("scale");
        port.setAddress(pty.a());
        port.setBaudRate(38400);
        QSignalSpy received(&port, &PortSerial::received);
        QSignalSpy sent(&port, &PortSerial::sent);
        // Before start nothing can be sent, and these bytes must not turn up later: the write
        // count below is 5, for "hello" alone.
        QCOMPARE(port.write("early"), qint64(0));
        port.start();
        QTRY_COMPARE_WITH_TIMEOUT(port.openState(), int(PortSerial::Ready), 10000);

        QCOMPARE(port.write("hello"), qint64(5));
        QCOMPARE(joined(sent), QByteArray("hello"));
        // Without a receive block every byte is its own chunk.
        QTRY_COMPARE(received.count(), 5);
        QCOMPARE(joined(received), QByteArray("abcde"));
        QCOMPARE(port.readCount(), qint64(5));
        QCOMPARE(port.writeCount(), qint64(5));
        QVERIFY(port.lastReadTime.isValid());

        received.clear();
        // "xyz" is shorter than the block of 4, so only the 50 ms timeout can release it, and it
        // comes as one chunk.
        port.setRxBufferSize(4);
        port.setRxBufferTimeout(50);
        QCOMPARE(port.write("ping"), qint64(4));
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("xyz"));
        QCOMPARE(device.finish(), (QStringList{"68656c6c6f", "70696e67"}));
    }

    // The POSIX form of each line setting (a pty keeps only the speed, so
    // the flags are checked on the termios the backend builds).
    void posixLineSettings_data()
    {
        QTest::addColumn<int>("byteSize");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<uint>("set");
        QTest::addColumn<uint>("clear");
        // Copying the macro into a uint lets it go into the uint columns without a cast in each
        // row.
        const uint cmspar = CMSPAR;
        QTest::newRow("8N1") << 8 << 0 << 0 << uint(CS8) << uint(PARENB | CSTOPB | cmspar);
        // The parity codes here are 1 odd, 2 even, 3 mark and 4 space. They differ from
        // SerialPort's internalParity, where 2 is even and 3 is odd.
        QTest::newRow("7E1") << 7 << 2 << 0 << uint(CS7 | PARENB) << uint(PARODD | CSTOPB | cmspar);
        QTest::newRow("8O2") << 8 << 1 << 2 << uint(CS8 | PARENB | PARODD | CSTOPB) << cmspar;
        // termios knows only one or two stop bits, so 1.5 is expected to set CSTOPB just as 2
        // does.
        QTest::newRow("8O1.5") << 8 << 1 << 1 << uint(CS8 | PARENB | PARODD | CSTOPB) << cmspar;
        // CMSPAR makes the parity bit constant, and PARODD then selects its value: set for mark,
        // clear for space in the next row.
        QTest::newRow("7M1") << 7 << 3 << 0 << uint(CS7 | PARENB | PARODD | cmspar) << uint(CSTOPB);
        QTest::newRow("8S1") << 8 << 4 << 0 << uint(CS8 | PARENB | cmspar) << uint(PARODD | CSTOPB);
        // CS5 is zero on Linux, so testing for set bits proves nothing here; the comparison of the
        // whole CSIZE field does.
        QTest::newRow("5N1") << 5 << 0 << 0 << uint(CS5) << uint(PARENB);
    }

    void posixLineSettings()
    {
        QFETCH(int, byteSize);
        QFETCH(int, parity);
        QFETCH(int, stopBits);
        QFETCH(uint, set);
        QFETCH(uint, clear);
        SerialBackend::LineSettings settings;
        settings.byteSize = byteSize;
        settings.parity = parity;
        settings.stopBits = stopBits;
        termios tio {};
        // The structure starts with flags that many rows do not want, so the function has to clear
        // old settings and not only add new ones.
        tio.c_cflag = CRTSCTS | CS8 | CSTOPB;
        QVERIFY(PosixSerialBackend::applyLineSettings(settings, &tio));
        // The size is compared as a field, since CS8 contains the bit of CS7 and a leftover CS8
        // would pass the bit test below.
        QCOMPARE(uint(tio.c_cflag & CSIZE), uint(set & CSIZE));
        QCOMPARE(uint(tio.c_cflag & set), set);
        QCOMPARE(uint(tio.c_cflag & clear), 0u);
        // Hardware flow control was switched on above and must be off after each row.
        QCOMPARE(uint(tio.c_cflag & CRTSCTS), 0u);
        // Input parity checking follows the parity setting: off for none, on for any other value.
        QCOMPARE(bool(tio.c_iflag & INPCK), parity != 0);

        // A size outside what termios can express is refused, not rounded.
        settings.byteSize = 9;
        QVERIFY(!PosixSerialBackend::applyLineSettings(settings, &tio));
    }

    // The speed does reach the driver: stty reads it back.
    void posixSpeedOnThePty()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        // The backend is used directly, without PortSerial and its thread, so open returns its
        // result at once.
        PosixSerialBackend backend;
        SerialBackend::LineSettings settings;
        settings.address = pty.a();
        settings.baudRate = 38400;
        SerialBackend::OpenStep step;
        QVERIFY(backend.open(settings, &step));
        QProcess stty;
        // stty is pointed at the same end of the pair while the backend still has it open.
        stty.start("stty", {"-F", pty.a(), "speed"});
        QVERIFY(stty.waitForFinished(5000));
        QCOMPARE(stty.readAllStandardOutput().trimmed(), QByteArray("38400"));
    }

    void posixOpenFailures()
    {
        PosixSerialBackend backend;
        SerialBackend::LineSettings settings;
        // The step starts at a value that is wrong for both failures, so the checks show that open
        // really wrote it.
        SerialBackend::OpenStep step = SerialBackend::SetMask;
        settings.address = "/nonexistent/ttyS9";
        QVERIFY(!backend.open(settings, &step));
        QCOMPARE(step, SerialBackend::OpenDevice);
        QVERIFY(backend.lastErrorCode() != 0);

        PtyPair pty;
        QVERIFY(pty.isValid());
        settings.address = pty.a();
        // 12345 is not a standard termios speed. The device itself exists, so the failure must be
        // reported for the settings step and not for opening.
        settings.baudRate = 12345;
        QVERIFY(!backend.open(settings, &step));
        QCOMPARE(step, SerialBackend::SetState);
    }

    void modemLinesAndErrors()
    {
        PortSerial port;
        port.setObjectName("reader");
        port.setComMask(0xF9);
        FakeSerialBackend *fake = nullptr;
        QVERIFY(startOnFake(port, fake));
        // The mask given to the port has to arrive at the backend unchanged as part of the line
        // settings.
        QCOMPARE(fake->lastSettings().comMask, 0xF9u);

        LogCapture log;
        SerialBackend::ModemStatus modem;
        // Only CTS is raised; DSR and RLSD keep their defaults, which is why the log must show
        // them as false.
        modem.cts = true;
        fake->setModem(modem);
        // One event can carry several changes at once, and each has to get its own log line.
        fake->push(SerialBackend::CtsChange | SerialBackend::DsrChange);
        fake->push(SerialBackend::Break);
        fake->push(SerialBackend::RlsdChange);
        SerialBackend::ErrorStatus status;
        // The two flags are combined into one value, which the log prints as "EV_ERR 10".
        status.errors = SerialBackend::Frame | SerialBackend::Overrun;
        // Only the CTS hold is set, so the DSR line must be missing; likewise only the input queue
        // is filled, so no line about the output queue may appear.
        status.ctsHold = true;
        status.inQue = 3;
        // The 5 is the error code expected in "COM port error 5", separate from the status flags.
        fake->setErrorStatus(status, 5);
        fake->push(SerialBackend::LineError);
        // LineError was pushed last. The test relies on events being handled in that order, so
        // once this message is there the earlier ones can be checked without waiting.
        QTRY_VERIFY(log.contains(QtCriticalMsg, "comStat.cbInQue bytes have been received, but not read"));

        const QString all = log.dump();
        QVERIFY2(all.contains("\"reader\" CTS true"), qPrintable(all));
        QVERIFY(all.contains("\"reader\" DSR false"));
        QVERIFY(log.contains(QtWarningMsg, "detektovan BREAK"));
        QVERIFY(all.contains("\"reader\" RSLD false"));
        QVERIFY(all.contains("\"reader\" COM port error 5"));
        QVERIFY(all.contains("\"reader\" EV_ERR 10"));
        QVERIFY(log.contains(QtCriticalMsg, "Tx waiting for CTS signal"));
        QVERIFY(!log.contains("Tx waiting for DSR signal"));
        QVERIFY(!log.contains("comStat.cbOutQue"));

        // An "EV_ERR" line is already in the log from above; without clearing it the next wait
        // would end at once.
        log.clear();
        // The next read fails with code 13, so the pushed "z" must lead to an error report that
        // carries this code.
        fake->failNextRead(13);
        fake->push(SerialBackend::RxChar, "z");
        QTRY_VERIFY(log.contains(QtCriticalMsg, "EV_ERR"));
        QVERIFY(log.dump().contains("ReadFile Error 13"));
    }

    void openFailureMessages_data()
    {
        QTest::addColumn<SerialBackend::OpenStep>("step");
        QTest::addColumn<QString>("message");
        QTest::newRow("open") << SerialBackend::OpenDevice << "Greska otvaranja serijskog porta (CreateFile error) ";
        QTest::newRow("get") << SerialBackend::GetState << "Greska citanja parametara porta (GetCommState error) ";
        QTest::newRow("set") << SerialBackend::SetState << "Greska postavljanja parametara porta (SetCommState error) ";
        QTest::newRow("mask") << SerialBackend::SetMask << "Greska postavljanja parametara porta (SetCommMask error) ";
        QTest::newRow("timeouts") << SerialBackend::SetTimeouts
                                  << "Greska postavljanja parametara porta (SetCommTimeouts error) ";
    }

    void openFailureMessages()
    {
        QFETCH(SerialBackend::OpenStep, step);
        QFETCH(QString, message);
        LogCapture log;
        auto *fake = new FakeSerialBackend;
        // The failure is set before the port starts, so the first attempt already meets it.
        fake->failOpenAt(step);
        PortSerial port;
        port.setAddress("COM7");
        port.setBaudRate(19200);
        port.setBackend(fake);
        port.start();
        // The thread keeps retrying.
        QTRY_VERIFY(fake->openCount() >= 2);
        // The message ends with a space and another one is added here, so the log line has two
        // spaces before the address.
        QVERIFY(log.dump().contains(message + " \"COM7\" 19200"));
        // A failing port stays in Opening between attempts, and a write in that state is refused
        // with a warning instead of being kept.
        QCOMPARE(port.openState(), int(PortSerial::Opening));
        QCOMPARE(port.write("x"), qint64(0));
        QVERIFY(log.contains(QtWarningMsg, "Port nije jos otvoren, slanje otkazano"));
    }

    void receiveBlocks()
    {
        PortSerial port;
        // No timeout is set yet, so only full blocks of 4 can go out.
        port.setRxBufferSize(4);
        FakeSerialBackend *fake = nullptr;
        QVERIFY(startOnFake(port, fake));
        QSignalSpy received(&port, &PortSerial::received);

        LogCapture log;
        fake->push(SerialBackend::RxChar, "0123456789");
        QTRY_COMPARE(received.count(), 2);
        // Bytes are taken one at a time, and each that leaves the block unfinished logs this line:
        // three for "012", three for "456" and two for "89", which makes 8.
        QTRY_COMPARE(log.count(QtCriticalMsg, "Data trapped until new data, set rxBufferTimeout"), 8);
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("0123"));
        QCOMPARE(received.at(1).at(0).toByteArray(), QByteArray("4567"));

        // With a timeout the rest goes out as a short block.
        QSignalSpy timeoutChanged(&port, &PortSerial::rxBufferTimeoutChanged);
        port.setRxBufferTimeout(50);
        // The repeated value must not signal, hence a count of 1.
        port.setRxBufferTimeout(50);
        QCOMPARE(timeoutChanged.count(), 1);
        // The trapped "89" is still held, so "a" makes three bytes; that is less than a block, and
        // the timeout sends them together.
        fake->push(SerialBackend::RxChar, "a");
        QTRY_COMPARE(received.count(), 3);
        QCOMPARE(received.at(2).at(0).toByteArray(), QByteArray("89a"));

        // Zero switches the timeout off again, so a lone "b" is trapped as before.
        port.setRxBufferTimeout(0);
        log.clear();
        fake->push(SerialBackend::RxChar, "b");
        QTRY_COMPARE(log.count(QtCriticalMsg, "Data trapped until new data, set rxBufferTimeout"), 1);
    }

    void writesCountOnlyWhatWentOut()
    {
        PortSerial port;
        port.setObjectName("fp");
        FakeSerialBackend *fake = nullptr;
        QVERIFY(startOnFake(port, fake));
        QSignalSpy sent(&port, &PortSerial::sent);

        QCOMPARE(port.write("abc"), qint64(3));
        QCOMPARE(port.write(QByteArray()), qint64(0));
        // An empty write returns 0 but still emits sent, with an empty array.
        QCOMPARE(sent.count(), 2);
        QCOMPARE(sent.at(1).at(0).toByteArray(), QByteArray());
        QVERIFY(port.lastWriteTime.isValid());

        LogCapture log;
        // The fake takes two bytes and then fails with code 11. The port must return 2 and report
        // only "xy", not the whole payload.
        fake->limitWrites(2, 11);
        QCOMPARE(port.write("xyz"), qint64(2));
        QCOMPARE(sent.count(), 3);
        QCOMPARE(sent.at(2).at(0).toByteArray(), QByteArray("xy"));
        QVERIFY(log.dump().contains("Serial Port Write Error 11"));
        QVERIFY(log.dump().contains("\"fp\" COM predato: 3 poslato: 2"));

        fake->limitWrites(0, 11);
        QCOMPARE(port.write("q"), qint64(0));
        // When not one byte goes out after a failure there is no signal, unlike the empty write
        // above.
        QCOMPARE(sent.count(), 3);
        QCOMPARE(fake->written(), QByteArray("abcxy"));
        // Three bytes of "abc" and two of "xy" were written; the refused bytes are not counted.
        QCOMPARE(port.writeCount(), qint64(5));
    }

    void settingsReachTheLine()
    {
        PortSerial port;
        // The defaults are checked before anything is set, as the values below replace most of
        // them.
        QCOMPARE(port.address(), QString("COM1"));
        QCOMPARE(port.comMask(), 0x81u);
        QSignalSpy parity(&port, &PortSerial::parityChanged);
        // Going through setProperty also checks that the property names are bound to the setters.
        port.setProperty("address", "/dev/ttyUSB3");
        port.setProperty("baudRate", 2400);
        port.setProperty("byteSize", 7);
        port.setProperty("parity", 2);
        port.setProperty("parity", 2);
        port.setProperty("stopBits", 2);
        QCOMPARE(parity.count(), 1);
        FakeSerialBackend *fake = nullptr;
        QVERIFY(startOnFake(port, fake));
        // The fake keeps the settings passed to open, so this compares what reached the line and
        // not what the port stored.
        const SerialBackend::LineSettings s = fake->lastSettings();
        QCOMPARE(s.address, QString("/dev/ttyUSB3"));
        QCOMPARE(s.baudRate, 2400);
        QCOMPARE(s.byteSize, 7);
        QCOMPARE(s.parity, 2);
        QCOMPARE(s.stopBits, 2);
        QVERIFY(qobject_cast<PortInterface *>(&port));
    }
};

QTEST_MAIN(TestSerialThread)
#include "tst_serialthread.moc"
