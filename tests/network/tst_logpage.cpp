// The log page server answering curl on loopback.
#include "HttpMessageServer.h"
#include "LogCapture.h"
#include "TempWorkDir.h"

#include <QSignalSpy>
#include <QtTest>

class TestLogPage : public QObject
{
    Q_OBJECT

    static QByteArray curl(const QStringList &arguments)
    {
        // Server and test share one thread, so the event loop must keep turning while curl runs or
        // no page would be sent.
        QProcess process;
        process.start("curl", QStringList{"-s", "-S", "--max-time", "10"} + arguments);
        // A curl that outlives its own time limit is ended: its output so far is the answer.
        if (!QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, 15000)) {
            process.kill();
            process.waitForFinished(3000);
        }
        // No exit code is passed on, so a refused or failed request shows up as empty output.
        return process.readAllStandardOutput();
    }

    static QString url(HttpMessageServer &server, const QString &path = "/")
    {
        // Read from the server on each call, because port 0 leaves the choice to the system.
        return QString("http://127.0.0.1:%1%2").arg(server.getPort()).arg(path);
    }

private slots:
    void pageListsNewestFirstAndEscaped()
    {
        HttpMessageServer server;
        server.setPort(0);
        QVERIFY(server.isListening());

        const QByteArray empty = curl({url(server)});
        QVERIFY2(empty.endsWith("</style></head><body><table>Nema poruka</table></body></html>"), empty.constData());
        QVERIFY(empty.startsWith("<html><head><style>" + QByteArray(16, ' ') + "table {border-collapse: collapse;}"));

        // These 51 and the one after them make 52 messages. The page holds 50, so numbers 1 and 2
        // must have dropped out.
        for (int i = 1; i <= 51; ++i)
            server.addMessage(QString("poruka %1").arg(i));
        // Contains each character that needs escaping in HTML text, plus single quotes, which are
        // expected to come through unchanged.
        server.addMessage("<script>alert('x')</script> & \"više\"");
        // The page is the same for any path and method, hence a POST to a made-up address.
        const QByteArray head = curl({"-i", "-X", "POST", url(server, "/bilo-sta")});
        QVERIFY2(head.startsWith("HTTP/1.1 200 OK\r\nContent-Length: "), head.left(100).constData());
        QVERIFY(head.contains("\r\nKeep-Alive: timeout=5, max=100\r\nContent-Type: text/html\r\n\r\n"));
        // Skips the four characters of the blank line that ends the header, so the counts below
        // see the page alone.
        const QByteArray page = head.mid(head.indexOf("\r\n\r\n") + 4);
        QCOMPARE(page.count("<tr>"), 50);
        // Newest first; the two oldest are gone.
        const QByteArray escaped = "&lt;script&gt;alert('x')&lt;/script&gt; &amp; &quot;više&quot;";
        QVERIFY(page.contains(escaped) && page.contains("poruka 51<"));
        QVERIFY(page.indexOf(escaped) < page.indexOf("poruka 51<"));
        QVERIFY(page.indexOf("poruka 51") < page.indexOf("poruka 3<"));
        // The `<` closes the number: without it `poruka 1` would also match `poruka 10` and the
        // check would fail.
        QVERIFY(!page.contains("poruka 2<") && !page.contains("poruka 1<"));
        QVERIFY(!page.contains("<script>"));
        QVERIFY(QRegularExpression("<tr><td class=\"time\">\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d</td><td>")
                    .match(QString::fromUtf8(page)).hasMatch());

        // A smaller buffer drops the surplus with the next message; below 1 keeps none.
        server.setBufferSize(2);
        // Lowering the size does not trim by itself; the surplus goes when a message is added. The
        // new message counts, so one older message stays beside it.
        server.addMessage("zadnja");
        QCOMPARE(server.messages().size(), 2);
        server.setBufferSize(0);
        // With size 0 even the message just added is dropped.
        server.addMessage("nista");
        QVERIFY(server.messages().isEmpty());
    }

    void favicon()
    {
        TempWorkDir dir;
        QFile icon(dir.filePath("icon.png"));
        QVERIFY(icon.open(QIODevice::WriteOnly));
        // 32 hex digits make 16 bytes, the length expected in the answer. There are zero bytes
        // among them, so the icon must be handled as binary data, not as a C string.
        const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
        icon.write(png);
        icon.close();

        HttpMessageServer server;
        server.setPort(0);
        // Before an icon is set, the address is answered with 404 instead of the log page.
        QVERIFY(curl({"-i", url(server, "/favicon.ico")}).startsWith("HTTP/1.1 404 Not Found\r\nConnection: close\r\n"));

        QSignalSpy changed(&server, &HttpMessageServer::faviconChanged);
        server.setFavicon(icon.fileName());
        // The file is read when the path changes, not again for the same path.
        QVERIFY(icon.open(QIODevice::WriteOnly));
        // Seven bytes now lie on disk. The answer below must still have the 16 original ones,
        // which shows that it comes from memory.
        icon.write("changed");
        icon.close();
        server.setFavicon(icon.fileName());
        // The second call with the same path gives no signal, just as it causes no new read.
        QCOMPARE(changed.count(), 1);
        const QByteArray answer = curl({"-i", url(server, "/favicon.ico")});
        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\nContent-Length: 16\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n"),
                 answer.constData());
        QVERIFY(answer.endsWith(png));
    }

    void loopbackUntilPeersAreNamed()
    {
        HttpMessageServer server;
        server.setPort(0);
        const int port = server.getPort();
        QCOMPARE(server.serverAddress(), QHostAddress(QHostAddress::LocalHost));
        // Naming a peer other than loopback requires listening on all interfaces. The server moves
        // to the new address but must keep its port, or addresses already given out would stop
        // working.
        server.setAcceptList("127.0.0.1,10.0.0.7");
        QCOMPARE(server.serverAddress(), QHostAddress(QHostAddress::Any));
        QCOMPARE(server.getPort(), port);
        QVERIFY(curl({url(server)}).contains("Nema poruka"));
        // Loopback has no special standing once a list is set: left out of it, the local curl is
        // turned away.
        server.setAcceptList("10.0.0.7");
        LogCapture log;
        // The connection is dropped without any HTTP answer, so curl prints nothing; the log line
        // is the sign that the server refused it.
        QVERIFY(curl({url(server)}).isEmpty());
        QTRY_VERIFY(log.contains(QtCriticalMsg, "Connection refused "));
    }
};

QTEST_MAIN(TestLogPage)
#include "tst_logpage.moc"
