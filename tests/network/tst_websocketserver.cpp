// WebSocketServer against python's websockets clients on loopback.
#include "LogCapture.h"
#include "Object.h"
#include "PythonClient.h"
#include "WebSocket.h"
#include "WebSocketServer.h"

#include <QSignalSpy>
#include <QWebSocket>
#include <QtTest>

// The tests build their own servers, but the number in the clients' object names runs on through
// the whole process. QtTest calls the slots in the order of declaration, so poolReceivesAndAnswers
// has to stay the first one that pools a client.
class TestWebSocketServer : public QObject
{
    Q_OBJECT

    static QStringList client(const QString &port, const QString &path, const QStringList &steps)
    {
        return QStringList{port, path} + steps;
    }

private slots:
    // Lets QSignalSpy keep the QWebSocket pointer of received in a QVariant, from which
    // value<QWebSocket *>() takes it back. It must run before the first such spy is made.
    void initTestCase() { qRegisterMetaType<QWebSocket *>(); }

    void poolReceivesAndAnswers()
    {
        WebSocketServer server;
        server.setObjectName("ws");
        QSignalSpy portChanged(&server, &WebSocketServer::portChanged);
        server.setPort(0);
        QVERIFY(server.isListening());
        QCOMPARE(portChanged.count(), 1);
        const QString port = QString::number(server.getPort());

        // An empty pool: nothing is sent, `sent` comes all the same.
        QSignalSpy sent(&server, &WebSocketServer::sent);
        server.write("nobody");
        QCOMPARE(sent.count(), 1);

        QSignalSpy received(&server, &WebSocketServer::received);
        // The two recv steps keep this client connected until writeText() and write() below have
        // reached it, so ws stays a live pooled socket meanwhile.
        PythonClient a("ws_client.py", client(port, "/", {"text:zdravo č", "bin:0102ff", "recv", "recv"}));
        QCOMPARE(a.lines(1).value(0), QString("open"));
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(server.socketCount(), 1);
        auto *ws = received.at(0).at(1).value<QWebSocket *>();
        QVERIFY(ws);
        // The first pooled client of the process is number 1.
        QCOMPARE(ws->objectName(), QString("WebSocketConnection1"));
        QCOMPARE(received.at(0).at(0).toByteArray(), QString("zdravo č").toUtf8());
        QCOMPARE(received.at(1).at(0).toByteArray(), QByteArray::fromHex("0102ff"));
        QCOMPARE(received.at(1).at(1).value<QWebSocket *>(), ws);

        PythonClient b("ws_client.py", client(port, "/", {"recv"}));
        QCOMPARE(b.lines(1).value(0), QString("open"));
        QTRY_COMPARE(server.socketCount(), 2);
        server.writeText("samo tebi", ws);
        server.write("svima");
        // The first line is "open", which mid(1) drops. Client a gets both messages in the order
        // sent: the text meant for it alone, then the binary one for the whole pool, "svima" as
        // 7376696d61. Client b gets only the second.
        QCOMPARE(a.lines(3).mid(1), (QStringList{"text samo tebi", "bin " + QByteArray("svima").toHex()}));
        QCOMPARE(b.lines(2).value(1), QString("bin " + QByteArray("svima").toHex()));
        QCOMPARE(a.finish(), 0);
        QCOMPARE(b.finish(), 0);
        QTRY_COMPARE(server.socketCount(), 0);

        // A second server of the process goes on with the same count.
        WebSocketServer second;
        second.setPort(0);
        QStringList names; // taken at once: the client leaves right after
        connect(&second, &WebSocketServer::received, this, [&names](QByteArray, QWebSocket *ws) { names.append(ws->objectName()); });
        PythonClient c("ws_client.py", client(QString::number(second.getPort()), "/", {"text:x"}));
        // Client a was 1 and b was 2, so this one is 3 although it comes to another server.
        QTRY_COMPARE(names, QStringList{"WebSocketConnection3"});
    }

    void portThatCannotOpen()
    {
        LogCapture log;
        WebSocketServer first;
        first.setPort(0);
        WebSocketServer second;
        QSignalSpy portChanged(&second, &WebSocketServer::portChanged);
        // first lives to the end of the slot, so its port is surely taken here. The failure must
        // leave a log entry and no portChanged.
        second.setPort(first.getPort());
        QVERIFY(!second.isListening());
        QCOMPARE(portChanged.count(), 0);
        QVERIFY(log.contains(QtCriticalMsg, "Port busy"));
    }

    void compressedBinaryMessages()
    {
        LogCapture log;
        WebSocketServer server;
        server.setCompression(true);
        server.setPort(0);
        QSignalSpy received(&server, &WebSocketServer::received);
        QSignalSpy sent(&server, &WebSocketServer::sent);
        // Three messages go out and two arrive: the bytes 00 ff ff are fewer than the four-byte
        // length that begins qCompress() data, so they cannot be unpacked, and the text takes
        // index 1.
        PythonClient a("ws_client.py", client(QString::number(server.getPort()), "/",
                                              {"zbin:" + QByteArray("paket").toHex(), "bin:00ffff", "text:obican", "recv"}));
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("paket"));
        // A damaged packing is dropped with a warning; text is never unpacked.
        QVERIFY(log.contains(QtWarningMsg, "Poruka odbacena"));
        QCOMPARE(received.at(1).at(0).toByteArray(), QByteArray("obican"));
        server.write("xyz");
        // sent carries the packed bytes as they go to the client, not the "xyz" given to write().
        QCOMPARE(sent.last().at(0).toByteArray(), qCompress(QByteArray("xyz")));
        QCOMPARE(a.lines(2).value(1), QString("zbin " + QByteArray("xyz").toHex()));
    }

    void acceptListRefuses()
    {
        LogCapture log;
        WebSocketServer server;
        server.setPort(0);
        QSignalSpy received(&server, &WebSocketServer::received);
        const QString port = QString::number(server.getPort());
        for (const QString &list : {QString("10.9.9.9"), QString("bogus")}) {
            // Emptied in each round, so that the refusal under the first list cannot pass for that
            // under the second. It also means that the address error checked after the loop was
            // logged for "bogus", the last list.
            log.clear();
            server.setAcceptList(list);
            PythonClient refused("ws_client.py", client(port, "/", {"text:x", "recv"}));
            QTRY_VERIFY(log.contains(QtCriticalMsg, "Connection refused "));
            refused.finish();
            QCOMPARE(server.socketCount(), 0);
        }
        QVERIFY(log.contains(QtCriticalMsg, "Neispravne adrese u listi dozvoljenih"));
        QCOMPARE(received.count(), 0);
        // A trailing comma reads back as written.
        server.setAcceptList("127.0.0.1,");
        QCOMPARE(server.acceptList(), QString("127.0.0.1,"));
        PythonClient admitted("ws_client.py", client(port, "/", {"text:y"}));
        // The spy has run since before the loop, so 1 also shows that no "text:x" of a refused
        // client came through later.
        QTRY_COMPARE(received.count(), 1);
    }

    // Clients that connected before the list are held to it when it comes,
    // pooled or handed to a route: a list that names them keeps them, one
    // that does not disconnects them.
    void listSetWhileClientsAreConnected()
    {
        LogCapture log;
        WebSocketServer server;
        server.setObjectName("ws");
        server.setPort(0);
        QSignalSpy received(&server, &WebSocketServer::received);
        const QUrl url(QString("ws://127.0.0.1:%1/").arg(server.getPort()));
        QWebSocket pooled;
        pooled.open(url);
        QTRY_COMPARE(server.socketCount(), 1);
        // The server may count the client before the client itself has seen the end of the
        // handshake, and sending needs the connected state.
        QTRY_COMPARE(pooled.state(), QAbstractSocket::ConnectedState);

        server.setAcceptList("127.0.0.1");
        QCOMPARE(server.socketCount(), 1);
        // Counting the socket is not enough: a message that still arrives shows that the kept
        // client was left usable.
        pooled.sendTextMessage("jos tu");
        QTRY_COMPARE(received.count(), 1);

        server.setAcceptList("10.1.2.3");
        QVERIFY(log.contains(QtCriticalMsg, "not in accept list"));
        // No waiting here: the pool is empty as soon as setAcceptList() returns. The client learns
        // of the close only through the event loop, hence the QTRY below.
        QCOMPARE(server.socketCount(), 0);
        QTRY_COMPARE(pooled.state(), QAbstractSocket::UnconnectedState);

        // A client handed to a route is the port's, and still held to the list.
        WebSocket door;
        door.setObjectName("door3");
        Object::registerObject("/door3", &door);
        server.setAcceptList("");
        // wait() looks the object up during the call, so door must be registered before it.
        server.wait("/door3");
        QWebSocket routed;
        routed.open(QUrl(QString("ws://127.0.0.1:%1/door3").arg(server.getPort())));
        QTRY_VERIFY(door.socket() != nullptr);
        QTRY_COMPARE(routed.state(), QAbstractSocket::ConnectedState);
        log.clear();
        server.setAcceptList("10.1.2.3");
        QVERIFY(log.contains(QtCriticalMsg, "not in accept list"));
        QTRY_COMPARE(routed.state(), QAbstractSocket::UnconnectedState);
        QTRY_VERIFY(door.socket() == nullptr);
        QCOMPARE(received.count(), 1);
    }

    void routesHandClientsToPorts()
    {
        LogCapture log;
        WebSocketServer server;
        server.setPort(0);
        const QString port = QString::number(server.getPort());
        server.wait("/nobody");
        QVERIFY(log.contains(QtCriticalMsg, "Nije pronadjen objekat /nobody, klase WebSocket"));

        WebSocket door;
        door.setObjectName("door1");
        Object::registerObject("/door1", &door);
        server.wait("/door1");
        // Two spies tell the ways apart: a client of a route must be heard only through door, so
        // the pool's spy stays at 0 to the end.
        QSignalSpy doorReceived(&door, &WebSocket::received);
        QSignalSpy poolReceived(&server, &WebSocketServer::received);

        // setCompression() is not called in this slot, yet binary data goes packed both ways: a
        // routed client talks through WebSocket, which here unpacks what it gets and packs what it
        // writes without that server setting.
        PythonClient routed("ws_client.py", client(port, "/door1", {"zbin:" + QByteArray("otvori").toHex(), "recv"}));
        QTRY_COMPARE(doorReceived.count(), 1);
        QCOMPARE(doorReceived.first().first().toByteArray(), QByteArray("otvori"));
        door.write("zatvoreno");
        QCOMPARE(routed.lines(2).value(1), QString("zbin " + QByteArray("zatvoreno").toHex()));

        // Any other path is refused, even with an empty pool.
        PythonClient stray("ws_client.py", client(port, "/door2", {"text:x", "recv"}));
        QTRY_VERIFY(log.contains(QtWarningMsg, "Refused connection from"));
        QVERIFY(log.contains("to unknown object /door2"));
        stray.finish();
        QCOMPARE(server.socketCount(), 0);
        QCOMPARE(poolReceived.count(), 0);
        routed.finish();
    }
};

QTEST_MAIN(TestWebSocketServer)
#include "tst_websocketserver.moc"
