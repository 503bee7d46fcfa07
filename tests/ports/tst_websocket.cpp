// WebSocket port against a python3-websockets server that checks the
// message framing, and server-side against an in-process QWebSocketServer.
#include "LogCapture.h"
#include "PythonServer.h"
#include "SpyBytes.h"
#include "WebSocket.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocketServer>
#include <QtTest>

// The framing rows test the decoder alone; the other tests run live connections, with the port's
// timers shortened to keep the waits brief.
class TestWebSocket : public QObject
{
    Q_OBJECT

private slots:
    void framing_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("payload");
        // qCompress() puts the uncompressed length in four big-endian bytes before the zlib
        // stream, here 0 0 0 3 for "abc".
        QTest::newRow("abc") << qCompress(QByteArray("abc")) << true << QByteArray("abc");
        // For empty input qCompress() gives just the four length bytes, so a message with no
        // stream at all is valid and yields an empty payload.
        QTest::newRow("empty") << qCompress(QByteArray()) << true << QByteArray();
        // One byte less than the length prefix needs.
        QTest::newRow("short") << QByteArray("\0\0\0", 3) << false << QByteArray();
        QTest::newRow("not zlib") << QByteArray("\0\0\0\3xyz!", 8) << false << QByteArray();
        // Leaves the 4 prefix bytes and 8 bytes of the stream, so inflating cannot reach the end.
        QTest::newRow("truncated") << qCompress(QByteArray(1000, 'q')).left(12) << false << QByteArray();
        // The prefix claims 4294967295 bytes while the stream holds one. mid(4) cuts off the true
        // prefix so that a made-up one can take its place.
        QTest::newRow("claims too much") << QByteArray("\xff\xff\xff\xff", 4) + qCompress(QByteArray("x")).mid(4)
                                         << false << QByteArray();
        // A prefix that under-states: the size is found while inflating.
        QTest::newRow("understated") << QByteArray("\0\0\0\1", 4) + qCompress(QByteArray("hello")).mid(4) << true
                                     << QByteArray("hello");
        // The prefix says 1 but the stream inflates to one byte over the limit, so the limit has
        // to hold for the real output and not just for the claimed size.
        QTest::newRow("inflates past limit")
            << QByteArray("\0\0\0\1", 4) + qCompress(QByteArray(WebSocket::maxMessage + 1, '\0')).mid(4) << false
            << QByteArray();
    }

    void framing()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, ok);
        QFETCH(QByteArray, payload);
        // Starts as the opposite of the expected result, so a call that never sets the flag fails
        // the comparison.
        bool done = !ok;
        QString error;
        QCOMPARE(WebSocket::uncompress(message, WebSocket::maxMessage, &done, &error), payload);
        QCOMPARE(done, ok);
        QCOMPARE(error.isEmpty(), ok);
    }

    void clientRoundTripAndReconnect()
    {
        PythonServer server("ports/ws_peer.py");
        QVERIFY(server.port() > 0);
        WebSocket port;
        port.setObjectName("ac");
        port.setAddress(QString("ws://127.0.0.1:%1/").arg(server.port()));
        // Shortens the wait before reopening. The log line checked below still says 5 sec, as its
        // text does not follow the interval.
        port.findChild<QTimer *>("reopenTimer")->setInterval(50);
        QSignalSpy received(&port, &Port::received);
        QSignalSpy sent(&port, &Port::sent);
        QSignalSpy connected(&port, &Port::connected);

        port.open();
        QTRY_VERIFY(port.isOpen());
        const qint64 count = port.write("abc");
        // write() returns the size of the framed message, not the 3 bytes passed in, while sent
        // carries the plain payload.
        QCOMPARE(count, qint64(qCompress(QByteArray("abc")).size()));
        QCOMPARE(joined(sent), QByteArray("abc"));
        QTRY_COMPARE(joined(received), QByteArray("abc"));
        // 616263 is "abc" in hex: the server unpacked the frame to the same three bytes.
        QCOMPARE(server.lines(2).mid(0, 2), (QStringList{"conn 1", "ok 616263"}));

        port.write("text:zdravo");
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(received.at(1).at(0).toByteArray(), QByteArray("zdravo"));

        // The server drops the line; the client comes back with a new socket.
        LogCapture log;
        // Kept only to compare addresses; it must not be dereferenced after the drop.
        QWebSocket *first = port.socket();
        port.write("drop");
        QTRY_VERIFY(log.contains(QtWarningMsg, "Prekinuta veza otvori ponovo (za 5 sec)"));
        QTRY_VERIFY(port.isOpen());
        QVERIFY(port.socket() != first);
        QVERIFY(server.waitForLine("conn 2"));
        // One signal for the first open and one for the reconnect.
        QCOMPARE(connected.count(), 2);

        port.write("again");
        QTRY_COMPARE(received.count(), 3);
        QCOMPARE(received.at(2).at(0).toByteArray(), QByteArray("again"));

        // Closing by hand ends with a normal closure, then reconnects.
        port.close();
        QVERIFY(server.waitForLine("closed 1000 Manual close"));
        QTRY_COMPARE(connected.count(), 3);
    }

    void hostileMessagesAreRefused()
    {
        PythonServer server("ports/ws_peer.py");
        QVERIFY(server.port() > 0);
        WebSocket port;
        port.setAddress(QString("ws://127.0.0.1:%1/").arg(server.port()));
        QSignalSpy received(&port, &Port::received);
        port.open();
        QTRY_VERIFY(port.isOpen());

        port.write("bomb");
        QTRY_COMPARE(received.count(), 1);
        // A refused message still raises received, with an empty array; lastError is what tells it
        // from a valid empty message.
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray());
        QVERIFY(port.lastError().startsWith("Neispravna poruka: "));

        // Cleared so that the check after "flood" cannot pass on the error left by "bomb".
        port.setLastError(QString());
        port.write("flood");
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(received.at(1).at(0).toByteArray(), QByteArray());
        QVERIFY(port.lastError().startsWith("Neispravna poruka: "));
        // The line is still usable.
        port.write("ok");
        QTRY_COMPARE(received.count(), 3);
        QCOMPARE(received.at(2).at(0).toByteArray(), QByteArray("ok"));
    }

    void unreachableKeepsTrying()
    {
        // The probe's port is released at the end of the block, so nothing listens there and
        // connecting is refused.
        quint16 closedPort;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            closedPort = probe.serverPort();
        }
        WebSocket port;
        port.setAddress(QString("ws://127.0.0.1:%1/").arg(closedPort));
        auto *timer = port.findChild<QTimer *>("reopenTimer");
        // Checks the default of 5000 ms before shortening it for the test.
        QCOMPARE(timer->interval(), 5000);
        timer->setInterval(20);
        QSignalSpy socketChanged(&port, &WebSocket::socketChanged);
        port.open();
        // Waiting for several socket changes shows that the port goes on after the first refusal.
        QTRY_VERIFY(socketChanged.count() >= 3);
        QVERIFY(port.lastError().startsWith("SocketError ConnectionRefusedError, "));
        QVERIFY(!port.isOpen());
    }

    void serverSideSocket()
    {
        QWebSocketServer server("test", QWebSocketServer::NonSecureMode);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QWebSocket client;
        client.open(QUrl(QString("ws://127.0.0.1:%1/").arg(server.serverPort())));
        QTRY_VERIFY(server.hasPendingConnections());
        QWebSocket *accepted = server.nextPendingConnection();
        // The client learns of the finished handshake through the event loop, so it can lag behind
        // the server side.
        QTRY_COMPARE(client.state(), QAbstractSocket::ConnectedState);

        WebSocket port;
        port.setObjectName("centre");
        QSignalSpy connected(&port, &Port::connected);
        QSignalSpy socketChanged(&port, &WebSocket::socketChanged);
        // Set before the socket is handed over, so that the first ping already comes at the short
        // interval.
        port.findChild<QTimer *>("pingTimer")->setInterval(20);
        // The socket is already connected, so the port counts as open and signals connected at
        // once, without open().
        port.setSocket(accepted);
        QVERIFY(port.isOpen());
        QCOMPARE(connected.count(), 1);
        // Handing over the same socket again changes nothing: socketChanged stays at 1.
        port.setSocket(accepted);
        QCOMPARE(socketChanged.count(), 1);

        // Pings carry "{}" and the peer answers them.
        LogCapture log;
        QSignalSpy pong(accepted, &QWebSocket::pong);
        QTRY_VERIFY(pong.count() >= 1);
        // The first argument of pong is the elapsed time, the second the payload.
        QCOMPARE(pong.at(0).at(1).toByteArray(), QByteArray("{}"));
        QVERIFY(log.contains(QtDebugMsg, "PING"));

        QSignalSpy fromPeer(&client, &QWebSocket::binaryMessageReceived);
        port.write("abc");
        QTRY_COMPARE(fromPeer.count(), 1);
        QCOMPARE(fromPeer.at(0).at(0).toByteArray().left(4), QByteArray("\0\0\0\3", 4));
        QCOMPARE(qUncompress(fromPeer.at(0).at(0).toByteArray()), QByteArray("abc"));

        QSignalSpy received(&port, &Port::received);
        client.sendTextMessage("abc");
        client.sendBinaryMessage(qCompress(QByteArray("abc")));
        // Text is taken as it stands and binary is inflated, so both messages deliver "abc".
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(joined(received), QByteArray("abcabc"));

        // The peer leaves: the port lets the socket go and waits.
        QPointer<QWebSocket> watched(accepted);
        client.close();
        // Unlike the client case, a port that was given its socket ends up with none and does not
        // dial out again.
        QTRY_VERIFY(!port.socket());
        QVERIFY(log.contains(QtWarningMsg, "Connection dropped, waiting for new connection"));
        QVERIFY(!port.isOpen());
        QCOMPARE(socketChanged.last().at(0).value<QWebSocket *>(), nullptr);
        // A QPointer turns null only when its object is destroyed: after the peer leaves, the
        // socket passed to setSocket() gets deleted, so a caller must not keep using a raw pointer
        // to it.
        QTRY_VERIFY(!watched);
    }

    void writeWithoutSocket()
    {
        WebSocket port;
        QSignalSpy sent(&port, &Port::sent);
        // Without a socket nothing is queued for later: the result is 0, the reason goes to
        // lastError and sent stays silent.
        QCOMPARE(port.write("abc"), qint64(0));
        QCOMPARE(port.lastError(), QString("::sendBinaryMessage nullptr Socket"));
        QCOMPARE(sent.count(), 0);
    }
};

QTEST_MAIN(TestWebSocket)
#include "tst_websocket.moc"
