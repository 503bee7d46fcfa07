// Bluetooth server and socket on a machine without an adapter, and the
// line splitting they share, on its own.
#include "BluetoothServer.h"
#include "BluetoothSocket.h"
#include "LineSplitter.h"
#include "LogCapture.h"

#include <QBluetoothLocalDevice>
#include <QSignalSpy>
#include <QtTest>

// Line splitting is checked first on LineSplitter itself and then through
// BluetoothSocket::receive(), with bytes fed in by hand, so neither test needs a device. The last
// test makes real calls to open a socket and start a server, and reads the outcome from return
// values, lastError() and the captured log. It is skipped where an adapter is present, as its
// expected errors would not occur there.
class TestBluetooth : public QObject
{
    Q_OBJECT

private slots:
    void lineSplitting_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QByteArray>("pending");
        QTest::newRow("two lines in one chunk") << QList<QByteArray>{"ab\ncd\n"} << QList<QByteArray>{"ab\n", "cd\n"} << QByteArray();
        QTest::newRow("rest waits") << QList<QByteArray>{"abc\n12345"} << QList<QByteArray>{"abc\n"} << QByteArray("12345");
        // The pieces join up to one line, which keeps both its carriage return and its line feed.
        QTest::newRow("line across chunks") << QList<QByteArray>{"12", "34", "5\r\n"} << QList<QByteArray>{"12345\r\n"} << QByteArray();
        QTest::newRow("empty lines") << QList<QByteArray>{"\n\n"} << QList<QByteArray>{"\n", "\n"} << QByteArray();
        // With the limit of 16 set in the test, ten x wait as a rest; ten y more make 20 bytes, so
        // everything up to the next line feed is discarded and "ok" is the first line to come out.
        QTest::newRow("overlong line dropped, stream goes on")
            << QList<QByteArray>{QByteArray(10, 'x'), QByteArray(10, 'y') + "\nok\n"} << QList<QByteArray>{"ok\n"} << QByteArray();
    }

    void lineSplitting()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QByteArray, pending);
        LineSplitter splitter(16);
        QList<QByteArray> got;
        for (const QByteArray &chunk : chunks)
            got += splitter.append(chunk);
        QCOMPARE(got, lines);
        QCOMPARE(splitter.pending(), pending);
    }

    void socketDeliversWholeLines()
    {
        BluetoothSocket port;
        QSignalSpy received(&port, &BluetoothSocket::received);
        // Control bytes pass through unchanged. "12345" is held back without a signal until its
        // line feed arrives in the next call.
        port.receive(QByteArray::fromHex("010203") + "\n" + "12345");
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toByteArray(), QByteArray::fromHex("0102030a"));
        port.receive("\n");
        QCOMPARE(received.count(), 2);
        QCOMPARE(received.last().first().toByteArray(), QByteArray("12345\n"));
    }

    void withoutAnAdapterEverythingFailsCleanly()
    {
        if (!QBluetoothLocalDevice::allDevices().isEmpty())
            QSKIP("This machine has a Bluetooth adapter");
        LogCapture log;
        BluetoothSocket port;
        port.setObjectName("bt");
        // Nothing open: close does nothing, write sends nothing and says so.
        port.close();
        QSignalSpy sent(&port, &BluetoothSocket::sent);
        QCOMPARE(port.write("x"), qint64(-1));
        QCOMPARE(sent.count(), 0);
        QVERIFY(port.lastError().contains("nije otvorena"));

        // The address is judged before the adapter is looked for, so a malformed one gives its own
        // error even on this machine.
        port.setAddress("nije adresa");
        port.open();
        QVERIFY(port.lastError().contains("Neispravna Bluetooth adresa"));
        port.setAddress("00:11:22:33:44:55");
        port.open();
        QVERIFY(!port.socket());
        QVERIFY(port.lastError().contains("Nema Bluetooth adaptera"));
        QVERIFY(log.contains(QtCriticalMsg, "Nema Bluetooth adaptera"));

        BluetoothServer server;
        server.setObjectName("btsrv");
        server.start();
        server.startPrinter();
        QVERIFY(!server.isListening());
        // One entry comes from start() and one from startPrinter(): each refuses by itself.
        QCOMPARE(log.count(QtCriticalMsg, "Nema Bluetooth adaptera, servis nije pokrenut"), 2);
        // No clients: writing does nothing.
        server.write("nikome");
        QVERIFY(server.clients().isEmpty());
    }
};

QTEST_MAIN(TestBluetooth)
#include "tst_bluetooth.moc"
