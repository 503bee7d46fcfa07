// WebChannelServer against Qt's own JavaScript client run in node, and
// python's websockets for what that client never sends.
#include "LogCapture.h"
#include "Object.h"
#include "PythonClient.h"
#include "TempWorkDir.h"
#include "TestEnv.h"
#include "WebChannelServer.h"

#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>

namespace {

// What the channel publishes in the test.
class Kasa : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString naziv READ naziv CONSTANT)

public:
    QString naziv() const { return QStringLiteral("Kasa 1"); }

signals:
    void javljeno(QString text);

public slots:
    // saberi and javi are slots, so the channel lets a client call them by name. saberi answers
    // with a return value, javi through the signal javljeno.
    int saberi(int a, int b) { return a + b; }
    void javi(QString text) { emit javljeno(text); }
};

// Listening without a port number lets the system choose a free one; the probe closes on return,
// which frees the number for the server under test. A real number is needed because port 0, the
// value already stored, opens nothing on WebChannelServer.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

class TestWebChannel : public QObject
{
    Q_OBJECT

private slots:
    // Three names are kept apart here: the object is found under the registry path "/kasa", logged
    // by its object name "kasa-objekat", and seen by the client as "kasa", the second argument of
    // add().
    void qtClientUsesPublishedObject()
    {
        Kasa kasa;
        kasa.setObjectName("kasa-objekat");
        Object::registerObject("/kasa", &kasa);
        LogCapture log;
        WebChannelServer server;
        // Before a server runs nothing can be published.
        server.add("/kasa", "kasa");
        QVERIFY(log.contains(QtCriticalMsg, "Nije pokrenut server "));
        // The same value as stored does nothing, 0 included.
        server.setPort(0);
        QCOMPARE(server.listeningPort(), 0);

        const int port = freePort();
        QSignalSpy portChanged(&server, &WebChannelServer::portChanged);
        server.setPort(port);
        QCOMPARE(portChanged.count(), 1);
        QCOMPARE(server.listeningPort(), port);
        server.add("/kasa", "kasa");
        QVERIFY(log.contains(QtDebugMsg, "for object  \"kasa-objekat\""));
        // Only exact registry paths are looked up, not ids.
        server.add("0", "nula");
        QVERIFY(log.contains(QtCriticalMsg, "Nije pronađen objekat  \"0\""));

        TempWorkDir dir;
        // The client library is a resource built into Qt, which node cannot open, so it is written
        // to disk; close() flushes it before node starts.
        QFile script(":/qtwebchannel/qwebchannel.js");
        QVERIFY(script.open(QIODevice::ReadOnly));
        QFile copy(dir.filePath("qwebchannel.js"));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(script.readAll());
        copy.close();

        QProcess node;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("NODE_PATH", "/usr/share/nodejs");
        node.setProcessEnvironment(env);
        node.start("node", {TestEnv::sourceFile("tests/network/channel_client.js"), QString::number(port), copy.fileName()});
        QVERIFY2(node.waitForStarted(10000), qPrintable("Reference not reached: node cannot be started: " + node.errorString()));
        // qWaitFor runs the event loop while node works. The server lives in this same thread, so
        // a blocking waitForFinished() would leave the client without answers.
        QVERIFY(QTest::qWaitFor([&node] { return node.state() == QProcess::NotRunning; }, 15000));
        const QString out = QString::fromUtf8(node.readAllStandardOutput());
        // The count comes first so that a failure prints the whole output; the comparison after it
        // then fixes the text and the order of the lines.
        QVERIFY2(out.split('\n', Qt::SkipEmptyParts).size() == 5, qPrintable(out));
        QCOMPARE(out.split('\n', Qt::SkipEmptyParts),
                 (QStringList{"objects kasa", "naziv Kasa 1", "zbir 5", "signal zdravo", "closed"}));
        QVERIFY2(node.exitCode() == 0, qPrintable(QString::fromUtf8(node.readAllStandardError())));
    }

    // Two different mistakes with two different warnings: [1,2] is valid JSON but an array, while
    // "nije json" does not parse at all.
    void messagesThatAreNoObjects()
    {
        LogCapture log;
        WebChannelServer server;
        const int port = freePort();
        server.setPort(port);
        PythonClient client("ws_client.py", {QString::number(port), "/", "text:[1,2]", "text:nije json"});
        QCOMPARE(client.finish(), 0);
        QTRY_VERIFY(log.contains(QtWarningMsg, "Received JSON message that is not an object: "));
        QTRY_VERIFY(log.contains(QtWarningMsg, "Failed to parse text message as JSON object:"));
    }

    void loopbackUntilPeersAreNamed()
    {
        LogCapture log;
        WebChannelServer server;
        const int port = freePort();
        server.setPort(port);
        QTcpSocket probe;
        // Not reachable through another local address than loopback.
        const QList<QHostAddress> own = QNetworkInterface::allAddresses();
        QHostAddress outside;
        // Keeps the last IPv4 address that is not loopback. On a machine without one the address
        // stays null and the check below is skipped.
        for (const QHostAddress &a : own)
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
                outside = a;
        if (!outside.isNull()) {
            probe.connectToHost(outside, quint16(port));
            QVERIFY(!probe.waitForConnected(2000));
        }
        // A client of the loopback days is held to the list when it comes.
        QWebSocket early;
        early.open(QUrl(QString("ws://127.0.0.1:%1/").arg(port)));
        QTRY_COMPARE(early.state(), QAbstractSocket::ConnectedState);
        // The client's ConnectedState alone does not prove that the server has taken the
        // connection over. The warning about [1] does, so the list set next meets a client the
        // server knows.
        early.sendTextMessage("[1]");
        QTRY_VERIFY(log.contains(QtWarningMsg, "Received JSON message that is not an object: "));
        server.setAcceptList("10.1.1.1");
        QVERIFY(log.contains(QtCriticalMsg, "not in accept list"));
        QTRY_COMPARE(early.state(), QAbstractSocket::UnconnectedState);
        log.clear();
        QCOMPARE(server.listeningPort(), port);
        PythonClient refused("ws_client.py", {QString::number(port), "/", "text:{}"});
        refused.finish();
        QTRY_VERIFY(log.contains(QtCriticalMsg, "Connection refused "));
        // A port that cannot be opened leaves the stored one.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::Any));
        server.setPort(taken.serverPort());
        // port() is the stored number and listeningPort() the one really open; after the failed
        // change both must still give the old one.
        QCOMPARE(server.port(), port);
        QVERIFY(log.contains(QtCriticalMsg, "Failed to open web socket server."));
        QCOMPARE(server.listeningPort(), port);
    }
};

QTEST_MAIN(TestWebChannel)
#include "tst_webchannel.moc"
