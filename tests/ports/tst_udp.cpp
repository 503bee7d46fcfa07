// UdpSocket on loopback: the device side binds 127.0.0.2 on the same port
// number, as a field device on its own address would.
#include "LogCapture.h"
#include "UdpSocket.h"

#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

namespace {

// Binding to port 0 lets the system pick an unused port. The probe closes on return, which
// releases the number so that the socket under test can bind it.
quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

} // namespace

// Runs the real socket against plain QUdpSocket peers on loopback addresses, with signal spies
// recording what it reports.
class TestUdp : public QObject
{
    Q_OBJECT

private slots:
    void datagramsBothWays()
    {
        // The socket holds its port on every local address, so the only
        // listener at that port number is the socket itself: a datagram
        // sent to 127.0.0.1 comes straight back to it.
        const quint16 port = freeUdpPort();
        UdpSocket udp;
        QSignalSpy portChanged(&udp, &UdpSocket::portChanged);
        udp.setAddress("127.0.0.1");
        // Set by name through the property system here; the other tests call setPort() directly.
        udp.setProperty("port", port);
        QCOMPARE(udp.getPort(), int(port));
        QCOMPARE(portChanged.count(), 1);

        QSignalSpy sent(&udp, &UdpSocket::sent);
        QSignalSpy received(&udp, &UdpSocket::received);
        // Address and port together name the socket's own binding, so this one write must show up
        // both as sent and, once the event loop runs, as received.
        QCOMPARE(udp.write("abc"), qint64(3));
        QCOMPARE(sent.count(), 1);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("abc"));

        QUdpSocket device;
        // Port 0 gives the device a source port of its own. Neither its host nor its port matches
        // what the socket was set to, yet its datagrams are delivered.
        QVERIFY(device.bind(QHostAddress("127.0.0.2"), 0));
        device.writeDatagram("123", QHostAddress::LocalHost, port);
        device.writeDatagram("4567", QHostAddress::LocalHost, port);
        // One echo plus two device datagrams make 3: each datagram gets its own signal, and "123"
        // and "4567" are not joined.
        QTRY_COMPARE(received.count(), 3);
        QCOMPARE(received.at(1).at(0).toByteArray(), QByteArray("123"));
        QCOMPARE(received.at(2).at(0).toByteArray(), QByteArray("4567"));
    }

    // A listener that moves the socket to another port while a datagram
    // is being delivered.
    void portChangedFromDelivery()
    {
        const quint16 first = freeUdpPort();
        const quint16 second = freeUdpPort();
        UdpSocket udp;
        udp.setPort(first);
        QSignalSpy received(&udp, &UdpSocket::received);
        // Connected after the spy, so the spy has recorded the datagram before the port moves.
        // Later deliveries call setPort() with the value already set.
        connect(&udp, &UdpSocket::received, &udp, [&udp, second]() { udp.setPort(second); });
        QUdpSocket device;
        // Both are sent before the event loop runs, so "two" can still be waiting on the old port
        // when the delivery of "one" rebinds.
        device.writeDatagram("one", QHostAddress::LocalHost, first);
        device.writeDatagram("two", QHostAddress::LocalHost, first);
        QTRY_COMPARE(udp.getPort(), int(second));
        device.writeDatagram("three", QHostAddress::LocalHost, second);
        QTRY_VERIFY(received.count() >= 2);
        QCOMPARE(received.last().at(0).toByteArray(), QByteArray("three"));
    }

    void peerOnlyDropsForeignDatagrams()
    {
        const quint16 port = freeUdpPort();
        UdpSocket udp;
        QVERIFY(!udp.peerOnly());
        udp.setAddress("127.0.0.2");
        udp.setPort(port);
        QSignalSpy received(&udp, &UdpSocket::received);

        QUdpSocket device;
        QVERIFY(device.bind(QHostAddress("127.0.0.2"), 0));
        QUdpSocket stranger;
        QVERIFY(stranger.bind(QHostAddress("127.0.0.3"), 0));

        stranger.writeDatagram("x", QHostAddress::LocalHost, port);
        QTRY_COMPARE(received.count(), 1);

        LogCapture log;
        udp.setPeerOnly(true);
        stranger.writeDatagram("evil", QHostAddress::LocalHost, port);
        // Sent after "evil", so its arrival as the second signal shows that the foreign datagram
        // was passed over. The device's port is arbitrary, so the filter must go by host.
        device.writeDatagram("good", QHostAddress::LocalHost, port);
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(received.at(1).at(0).toByteArray(), QByteArray("good"));
        QVERIFY(log.contains(QtWarningMsg, "Datagram from a foreign host dropped"));
    }

    void failedSendIsNotSent()
    {
        UdpSocket udp;
        QSignalSpy sent(&udp, &UdpSocket::sent);
        QCOMPARE(udp.write("abc"), qint64(0)); // no socket yet
        // With a port bound there is a socket, so the next failure comes from the address alone.
        udp.setPort(freeUdpPort());
        udp.setAddress("not-a-number");
        LogCapture log;
        QCOMPARE(udp.write("abc"), qint64(0));
        QCOMPARE(sent.count(), 0);
        QVERIFY(log.contains(QtCriticalMsg, "Datagram not sent to"));
    }

    void bindFailureKeepsOldPort()
    {
        QUdpSocket holder;
        // DontShareAddress makes the hold exclusive, so the bind attempted below must fail.
        QVERIFY(holder.bind(QHostAddress::Any, 0, QUdpSocket::DontShareAddress));
        UdpSocket udp;
        udp.setObjectName("reader");
        QSignalSpy portChanged(&udp, &UdpSocket::portChanged);
        LogCapture log;
        udp.setPort(holder.localPort());
        // No port was set before, so the old value that must survive is 0.
        QCOMPARE(udp.getPort(), 0);
        QCOMPARE(portChanged.count(), 0);
        QVERIFY(log.contains(QtCriticalMsg, " greska podizanja udp servera na portu "));
        // The same value again does nothing at all.
        udp.setPort(0);
        QCOMPARE(portChanged.count(), 0);
    }
};

QTEST_MAIN(TestUdp)
#include "tst_udp.moc"
