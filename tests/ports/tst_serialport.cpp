// SerialPort over a socat pty pair, with python3-serial as the device.
#include "LogCapture.h"
#include "SerialFixture.h"
#include "SerialPort.h"
#include "SpyBytes.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// Each test makes its own port. Where a device is needed, the peer sits on one end of the pty pair
// and SerialPort opens the other.
class TestSerialPort : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        // The script is a list of pairs in hex: the bytes the device waits for, then its answer.
        // Here "hello" is answered with "world" and the byte 0xC1.
        SerialPeer device(pty.b(), 115200, {{"68656c6c6f", "776f726c64c1"}});
        QVERIFY(device.isReady());

        SerialPort port;
        port.setObjectName("fp-port");
        port.setAddress(pty.a());
        port.setBaudRate(115200);
        QSignalSpy opened(&port, &Port::isOpenChanged);
        QSignalSpy received(&port, &SerialPort::received);
        QSignalSpy sent(&port, &SerialPort::sent);
        // The capture starts before the port does, so that the line about opening is caught.
        LogCapture log;
        port.start();
        QVERIFY(port.isOpen());
        QCOMPARE(opened.count(), 1);
        QVERIFY(port.as("QSerialPort"));
        QVERIFY(log.contains(QtInfoMsg, "Otvoren port "));

        QCOMPARE(port.write("hello"), qint64(5));
        QCOMPARE(joined(sent), QByteArray("hello"));
        // 0xC1 has its top bit set and must arrive unchanged, since no software parity is set
        // here.
        QTRY_COMPARE(joined(received), QByteArray("world\xC1"));
        // finish gives back, in hex, what the device received, which proves the bytes crossed the
        // line and were not merely reported by sent.
        QCOMPARE(device.finish(), QStringList{"68656c6c6f"});

        // Opening twice is refused with a log line and leaves the port to be closed explicitly.
        port.open();
        QVERIFY(log.contains(QtCriticalMsg, "Port vec otvoren, prvo zatvori"));
        port.close();
        QVERIFY(!port.isOpen());
        // Closing also drops the underlying device, so neither device() nor as() may hand out a
        // stale pointer.
        QVERIFY(!port.device());
        QVERIFY(!port.as("QSerialPort"));
    }

    // What reaches the wire, and what `sent` reports, per software parity.
    void parityOnTheWire_data()
    {
        QTest::addColumn<int>("parity");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QByteArray>("fromDevice");
        QTest::addColumn<QByteArray>("received");
        // Even parity: 0x41 has two one bits and stays, 0x43 has three and becomes 0xC3. The
        // incoming 0xC1 has three one bits, wrong for even parity, yet it is stripped to "A" and
        // delivered.
        QTest::newRow("even") << 2 << QByteArray("AC") << "41c3" << QByteArray("\xC1") << QByteArray("A");
        // Odd parity is the mirror image: 0x41 gains the top bit and becomes 0xC1, while 0x43
        // already has three one bits and stays.
        QTest::newRow("odd") << 3 << QByteArray("AC") << "c143" << QByteArray("\xC3") << QByteArray("C");
        // Space clears the top bit on the way out, so 0xC1 leaves as 0x41; mark, in the next row,
        // sets it.
        QTest::newRow("space") << 4 << QByteArray("\xC1") << "41" << QByteArray("\xC1") << QByteArray("A");
        QTest::newRow("mark") << 5 << QByteArray("A") << "c1" << QByteArray("A") << QByteArray("A");
        // Mode 1 touches only incoming bytes: 0xC1 is written as it is, but read back as 0x41.
        QTest::newRow("strip only") << 1 << QByteArray("\xC1") << "c1" << QByteArray("\xC1") << QByteArray("A");
        QTest::newRow("off") << 0 << QByteArray("\xC1") << "c1" << QByteArray("\xC1") << QByteArray("\xC1");
    }

    void parityOnTheWire()
    {
        QFETCH(int, parity);
        QFETCH(QByteArray, written);
        QFETCH(QString, wire);
        QFETCH(QByteArray, fromDevice);
        QFETCH(QByteArray, received);

        PtyPair pty;
        QVERIFY(pty.isValid());
        // The peer answers once it has seen the wire form, so a wrong parity bit also shows up as
        // a missing reply.
        SerialPeer device(pty.b(), 9600, {{wire.toLatin1(), fromDevice.toHex()}});
        QVERIFY(device.isReady());

        SerialPort port;
        port.setAddress(pty.a());
        port.setInternalParity(parity);
        QSignalSpy receivedSpy(&port, &SerialPort::received);
        QSignalSpy sent(&port, &SerialPort::sent);
        port.open();
        QVERIFY(port.isOpen());
        QCOMPARE(port.write(written), qint64(written.size()));
        // sent carries the caller's bytes, not the ones with parity added.
        QCOMPARE(joined(sent), written);
        QTRY_COMPARE(joined(receivedSpy), received);
        QCOMPARE(device.finish(), QStringList{wire});
    }

    void missingDeviceRetries()
    {
        SerialPort port;
        port.setObjectName("ghost");
        port.setAddress("/nonexistent/ttyS9");
        // The timer is reached by its object name, so renaming it in the port breaks this test.
        auto *timer = port.findChild<QTimer *>("reopenTimer");
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 5000);
        // The real interval of 5 seconds is cut to 10 ms, so the 300 ms wait below leaves room for
        // many retries.
        timer->setInterval(10);

        LogCapture log;
        QSignalSpy errors(&port, &Object::lastErrorChanged);
        port.open();
        QVERIFY(!port.isOpen());
        QCOMPARE(port.lastError(), QString("Greska: DeviceNotFoundError /nonexistent/ttyS9, brzina 9600"));
        QVERIFY(timer->isActive());
        // Retried all along, logged once: an absent printer must not fill
        // the log with three lines every five seconds.
        QTest::qWait(300);
        QVERIFY(timer->isActive());
        // The error text is the same on each retry, so the change signal may fire only for the
        // first failure.
        QCOMPARE(errors.count(), 1);
        QCOMPARE(log.count(QtCriticalMsg, "DeviceNotFoundError"), 1);
        // The retries must not go through the messages meant for a close asked for by the user.
        QCOMPARE(log.count(QtWarningMsg, "Port allready closed"), 0);
        QCOMPARE(log.count(QtWarningMsg, "closing port (user)"), 0);

        // A change of state is logged, with the retries the last one lasted.
        port.setAddress("/nonexistent/ttyS7");
        // The new address changes the error text, which makes the next failed retry a change of
        // state.
        QTRY_COMPARE(errors.count(), 2);
        QCOMPARE(port.lastError(), QString("Greska: DeviceNotFoundError /nonexistent/ttyS7, brzina 9600"));
        QString summary;
        // The loop keeps the last matching line.
        for (const LogCapture::Line &line : log.lines()) {
            if (line.text.contains("Prethodna greska"))
                summary = line.text;
        }
        // The summary names the old address, ttyS9, and its number must start with 1 to 9, so a
        // count of zero fails.
        QVERIFY2(QRegularExpression("ttyS9, brzina 9600\" ponovljena u ([1-9]\\d*) pokusaja").match(summary).hasMatch(),
                 qPrintable(summary));
    }

    // The retry that finds the device opens it and stops retrying.
    void retryOpensOnceTheDeviceIsThere()
    {
        SerialPort port;
        port.setAddress("/nonexistent/ttyS8");
        auto *timer = port.findChild<QTimer *>("reopenTimer");
        timer->setInterval(10);
        port.open();
        QVERIFY(timer->isActive());

        PtyPair pty;
        QVERIFY(pty.isValid());
        QSignalSpy connected(&port, &Port::connected);
        // The test does not call open again; the next tick of the timer has to use the new address
        // while QTRY_VERIFY runs the event loop.
        port.setAddress(pty.a());
        LogCapture log;
        QTRY_VERIFY(port.isOpen());
        QCOMPARE(connected.count(), 1);
        QVERIFY(!timer->isActive());
        // Success after failures is reported with the number of failed attempts.
        QVERIFY2(log.contains(QtInfoMsg, "neuspjelih pokusaja"), qPrintable(log.dump()));
    }

    void writeBeforeOpenSendsNothing()
    {
        SerialPort port;
        QSignalSpy sent(&port, &SerialPort::sent);
        LogCapture log;
        // Nothing is queued for later: the result is 0 and sent stays silent.
        QCOMPARE(port.write("abc"), qint64(0));
        QCOMPARE(sent.count(), 0);
        QVERIFY(log.contains(QtDebugMsg, "Port jos nije otvoren"));
        port.close();
        QVERIFY(log.contains(QtWarningMsg, "Pozvana funkcija SerialPort::close na nullptr objektu"));
        // Called directly, without a device behind it, the slot must log and return instead of
        // reading.
        port.onReadyRead();
        QVERIFY(log.contains(QtCriticalMsg, "Received ready from nullptr"));
    }

    void settersSignalOnlyChanges()
    {
        SerialPort port;
        QSignalSpy baud(&port, &SerialPort::baudRateChanged);
        QSignalSpy parity(&port, &SerialPort::internalParityChanged);
        // Setting the current value again must be silent; the same goes for parity 0, which is the
        // default.
        port.setBaudRate(port.baudRate());
        port.setInternalParity(0);
        QCOMPARE(baud.count(), 0);
        QCOMPARE(parity.count(), 0);
        port.setProperty("baudRate", 38400);
        port.setProperty("internalParity", 2);
        QCOMPARE(baud.count(), 1);
        QCOMPARE(parity.count(), 1);
    }
};

QTEST_MAIN(TestSerialPort)
#include "tst_serialport.moc"
