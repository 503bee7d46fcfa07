// TcpSocket against a QTcpServer on loopback.
#include "LogCapture.h"
#include "TcpSocket.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// Server and client share one thread here, so neither side makes progress unless a wait runs the
// event loop.
class TestTcp : public QObject
{
    Q_OBJECT

private:
    // Collects everything the server's first client sends.
    struct Peer {
        // Being a member, the server goes away with the Peer, and with it the connections whose
        // lambdas use this object.
        QTcpServer server;
        QTcpSocket *client = nullptr;
        QByteArray data;

        Peer()
        {
            // Port 0 lets the system pick a free port, so tests do not collide; serverPort() tells
            // which one it was.
            server.listen(QHostAddress::LocalHost, 0);
            QObject::connect(&server, &QTcpServer::newConnection, [this]() {
                client = server.nextPendingConnection();
                QObject::connect(client, &QTcpSocket::readyRead, [this]() { data += client->readAll(); });
            });
        }
    };

private slots:
    void guardWritesOnceConnected()
    {
        Peer peer;
        TcpSocket socket;
        socket.setObjectName("guard");
        socket.setAddress("localhost");
        socket.setPort(peer.server.serverPort());
        QSignalSpy sent(&socket, &TcpSocket::sent);
        QSignalSpy connected(&socket, &TcpSocket::connected);

        // Nothing has started a connection yet, so waitForConnected has to begin one itself from
        // the address and port set above.
        socket.waitForConnected();
        QCOMPARE(socket.socket()->state(), QAbstractSocket::ConnectedState);
        QCOMPARE(connected.count(), 1);
        QCOMPARE(socket.write("hello"), qint64(5));
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).toByteArray(), QByteArray("hello"));
        // The bytes left the socket already, but the server reads them only when the event loop
        // runs.
        QTRY_COMPARE(peer.data, QByteArray("hello"));
    }

    void firstWriteIsKeptUntilConnected()
    {
        Peer peer;
        LogCapture log;
        TcpSocket socket;
        socket.setObjectName("display");
        socket.setAddress("127.0.0.1");
        socket.setPort(peer.server.serverPort());
        QSignalSpy sent(&socket, &TcpSocket::sent);

        // The first write starts the connection. It returns 0 because nothing has gone out yet,
        // although the bytes are kept.
        QCOMPARE(socket.write("AB"), qint64(0));
        QCOMPARE(socket.write("CD"), qint64(0));
        QCOMPARE(sent.count(), 0);
        QVERIFY(log.contains(QtWarningMsg, "Write delayed, port not connected, state"));

        QTRY_COMPARE(peer.data, QByteArray("ABCD"));
        // The two kept writes go out joined, in order, and are reported by a single sent, only
        // after the connection is up.
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).toByteArray(), QByteArray("ABCD"));
        QCOMPARE(socket.pendingBytes(), 0);

        // Bytes arriving from the peer come out as one chunk per read.
        QSignalSpy received(&socket, &TcpSocket::received);
        // The client pointer is set by now, since its data has already been received.
        peer.client->write("xyz");
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("xyz"));
    }

    void keptBytesDroppedWhenConnectionFails()
    {
        quint16 closedPort;
        {
            // The probe reserves a port and frees it at the end of the block, which leaves a
            // number nobody is listening on.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            closedPort = probe.serverPort();
        }
        LogCapture log;
        TcpSocket socket;
        socket.setAddress("127.0.0.1");
        socket.setPort(closedPort);
        QSignalSpy sent(&socket, &TcpSocket::sent);
        QCOMPARE(socket.write("lost"), qint64(0));
        // The refusal arrives through the event loop. The kept bytes are then dropped with a
        // warning and must not be reported as sent.
        QTRY_VERIFY(log.contains(QtWarningMsg, "Write ignored, port not connected, state"));
        QCOMPARE(socket.pendingBytes(), 0);
        QCOMPARE(sent.count(), 0);
    }

    void keptBytesAreBounded()
    {
        Peer peer;
        TcpSocket socket;
        socket.setAddress("127.0.0.1");
        socket.setPort(peer.server.serverPort());
        // The buffer is filled exactly to its limit. No event loop runs before the next write, so
        // the connection cannot empty it in between.
        QCOMPARE(socket.write(QByteArray(TcpSocket::maxPending, 'a')), qint64(0));
        QCOMPARE(socket.write("b"), qint64(0));
        // The extra byte is turned away, so the size stays at the limit.
        QCOMPARE(socket.pendingBytes(), TcpSocket::maxPending);
    }

    void secondConnectAbortsFirst()
    {
        Peer first;
        Peer second;
        LogCapture log;
        TcpSocket socket;
        QSignalSpy portChanged(&socket, &TcpSocket::portChanged);
        socket.connectToHost(QHostAddress::LocalHost, first.server.serverPort());
        // connectToHost returns before the connection is up, so this call finds the first attempt
        // unfinished and has to abort it.
        socket.connectToHost(QHostAddress::LocalHost, second.server.serverPort());
        QCOMPARE(log.count(QtWarningMsg, "Aborting previous connection atempt "), 1);
        QTRY_COMPARE(socket.socket()->state(), QAbstractSocket::ConnectedState);
        QCOMPARE(socket.socket()->peerPort(), second.server.serverPort());
        QCOMPARE(socket.address(), QString("127.0.0.1"));
        // Each call also stores its target in the port property, hence two changes.
        QCOMPARE(portChanged.count(), 2);
        // The server may accept later than the client reports being connected, so this needs its
        // own wait.
        QTRY_VERIFY(second.client);
    }

    void settersSignalOnlyChanges()
    {
        TcpSocket socket;
        QCOMPARE(socket.port(), 5325);
        QSignalSpy port(&socket, &TcpSocket::portChanged);
        QSignalSpy address(&socket, &TcpSocket::addressChanged);
        socket.setPort(5325);
        // The address is empty by default, and a null string compares equal to an empty one, so
        // this is no change.
        socket.setAddress(QString());
        QCOMPARE(port.count(), 0);
        QCOMPARE(address.count(), 0);
        socket.setProperty("port", 11979);
        QCOMPARE(port.count(), 1);

        // Injected bytes come out as received.
        QSignalSpy received(&socket, &TcpSocket::received);
        // read feeds bytes in as if they had arrived, with no connection needed.
        socket.read("inj");
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("inj"));
        QVERIFY(qobject_cast<PortInterface *>(&socket));
    }
};

QTEST_MAIN(TestTcp)
#include "tst_tcp.moc"
