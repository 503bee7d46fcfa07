// WebReader against python's http.server on loopback.
#include "LogCapture.h"
#include "PythonServer.h"
#include "SelfSignedCertificate.h"
#include "TempWorkDir.h"
#include "WebReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

class TestWebReader : public QObject
{
    Q_OBJECT

    static QString url(const PythonServer &server, const QString &path, const QString &scheme = "http")
    {
        return QString("%1://127.0.0.1:%2%3").arg(scheme).arg(server.port()).arg(path);
    }

    // The JSON the peer's /echo answered with; releases the reply.
    static QJsonObject echo(QNetworkReply *reply)
    {
        if (!reply)
            return QJsonObject();
        const QJsonObject o = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return o;
    }

    // Requests the peer saw, as "<METHOD> <path>", waiting for `count`.
    static QStringList seen(PythonServer &server, int count) { return server.lines(count, 5000); }

private slots:
    void initTestCase() { qRegisterMetaType<QNetworkReply *>(); }

    void cookieIsEchoedAndRedirectsAreFollowed()
    {
        PythonServer server("network/web_peer.py");
        QVERIFY(server.port() > 0);
        WebReader reader;
        QSignalSpy finished(&reader, &WebReader::replyFinished);

        // Before the first cookie no Cookie header at all.
        QJsonObject o = echo(reader.getSync(url(server, "/echo")));
        QVERIFY(o.value("cookie").isNull());

        reader.getSync(url(server, "/cookie"))->deleteLater();
        // The relative Location /echo of /a/b is fetched on the same server,
        // with the whole Set-Cookie text; only the final reply is delivered.
        finished.clear();
        QNetworkReply *reply = reader.getSync(url(server, "/a/b"));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(reply->url().path(), QString("/echo"));
        o = echo(reply);
        QCOMPARE(o.value("cookie").toString(), QString("A=1; path=/"));

        // A reply without Set-Cookie, or with it spelled in lower case, keeps the cookie.
        reader.getSync(url(server, "/lowercookie"))->deleteLater();
        reader.getSync(url(server, "/page"))->deleteLater();
        o = echo(reader.getSync(url(server, "/echo")));
        QCOMPARE(o.value("cookie").toString(), QString("A=1; path=/"));

        // Another reader has its own cookie.
        WebReader other;
        QVERIFY(echo(other.getSync(url(server, "/echo"))).value("cookie").isNull());
    }

    void postFollowsRedirectsWithGet()
    {
        PythonServer server("network/web_peer.py");
        WebReader reader;
        QSignalSpy finished(&reader, &WebReader::replyFinished);
        // A 302 after a POST is followed with a GET; only the final reply is delivered.
        QNetworkReply *reply = reader.postSync(url(server, "/a/b"), "a=1&b=2");
        QCOMPARE(finished.count(), 1);
        const QJsonObject o = echo(reply);
        QCOMPARE(o.value("method").toString(), QString("GET"));
        // The form type a post set stays on the reused request.
        QCOMPARE(o.value("contentType").toString(), QString("application/x-www-form-urlencoded"));
        QCOMPARE(seen(server, 2).mid(0, 2), (QStringList{"POST /a/b", "GET /echo"}));

        // A Location beside a 201 names what was made: the reply is the answer.
        finished.clear();
        reply = reader.postSync(url(server, "/created"), "x=1");
        QCOMPARE(finished.count(), 1);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        QCOMPARE(reply->url().path(), QString("/created"));
        reply->deleteLater();

        const QJsonObject posted = echo(reader.postSync(url(server, "/echo"), "x=%C5%A1&y=1"));
        QCOMPARE(posted.value("method").toString(), QString("POST"));
        QCOMPARE(posted.value("body").toString(), QString("x=%C5%A1&y=1"));
    }

    void cookieStaysWithItsHost()
    {
        PythonServer server("network/web_peer.py");
        WebReader reader;
        reader.getSync(url(server, "/cookie"))->deleteLater();
        QCOMPARE(reader.cookie("127.0.0.1"), QByteArray("A=1; path=/"));
        // A redirect to another host name does not take the cookie along.
        QNetworkReply *reply = reader.getSync(url(server, "/other"));
        QCOMPARE(reply->url().host(), QString("localhost"));
        QVERIFY(echo(reply).value("cookie").isNull());
        QCOMPARE(echo(reader.getSync(url(server, "/echo"))).value("cookie").toString(), QString("A=1; path=/"));
    }

    void asyncReplyIsDeliveredOnce()
    {
        PythonServer server("network/web_peer.py");
        WebReader reader;
        QSignalSpy finished(&reader, &WebReader::replyFinished);
        reader.get(url(server, "/a/b"));
        QTRY_COMPARE(finished.count(), 1);
        auto *reply = finished.first().first().value<QNetworkReply *>();
        QCOMPARE(reply->url().path(), QString("/echo"));
        reply->deleteLater();
    }

    void redirectLoopEnds()
    {
        PythonServer server("network/web_peer.py");
        LogCapture log;
        WebReader reader;
        QNetworkReply *reply = reader.getSync(url(server, "/loop"));
        QVERIFY(reply);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302);
        QCOMPARE(seen(server, WebReader::maxRedirects + 1).size(), WebReader::maxRedirects + 1);
        QVERIFY(log.contains(QtWarningMsg, "Previse preusmjeravanja"));
        reply->deleteLater();
    }

    void download()
    {
        PythonServer server("network/web_peer.py");
        TempWorkDir dir;
        WebReader reader;

        // A file that cannot be opened: false, and nothing is asked for.
        LogCapture log;
        QVERIFY(!reader.download(url(server, "/page"), dir.filePath("no/such/folder/x")));
        QVERIFY(log.contains("Could not open"));

        const QString target = dir.filePath("page.txt");
        QVERIFY(reader.download(url(server, "/page"), target));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("page"));
        file.close();

        // A page that does not exist fails and leaves the earlier file alone.
        QVERIFY(!reader.download(url(server, "/missing"), target));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("page"));
        QCOMPARE(seen(server, 2), (QStringList{"GET /page", "GET /missing"}));
    }

    void refusedHostGivesEmptyData()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        WebReader reader;
        QCOMPARE(reader.getSyncData(QString("http://127.0.0.1:%1/x").arg(port)), QByteArray());
    }

    void upload()
    {
        PythonServer server("network/web_peer.py");
        TempWorkDir dir;
        QVERIFY(QDir().mkpath("deep/folder"));
        QFile pdf("deep/folder/a.pdf");
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n");
        pdf.close();

        WebReader reader;
        QSignalSpy finished(&reader, &WebReader::replyFinished);
        // A post first leaves the form type on the request; the upload still
        // goes out as multipart with its boundary.
        reader.postSync(url(server, "/page"), "a=1")->deleteLater();
        finished.clear();
        reader.upload(url(server, "/upload"), dir.filePath("deep/folder/a.pdf"));
        QTRY_COMPARE(finished.count(), 1);
        const QJsonObject o = echo(finished.first().first().value<QNetworkReply *>());
        QVERIFY2(o.value("contentType").toString().startsWith("multipart/form-data; boundary="), qPrintable(o.value("contentType").toString()));
        const QJsonArray parts = o.value("parts").toArray();
        QCOMPARE(parts.size(), 1);
        const QJsonObject part = parts.first().toObject();
        QCOMPARE(part.value("name").toString(), QString("file"));
        QCOMPARE(part.value("filename").toString(), QString("a.pdf"));
        QCOMPARE(part.value("type").toString(), QString("application/pdf"));
        QCOMPARE(part.value("size").toInt(), int(pdf.size()));

        // A file that cannot be read sends nothing but still ends in one reply.
        finished.clear();
        reader.upload(url(server, "/upload"), dir.filePath("missing.pdf"));
        QTRY_COMPARE(finished.count(), 1);
        auto *failed = finished.first().first().value<QNetworkReply *>();
        QCOMPARE(failed->error(), QNetworkReply::ContentNotFoundError);
        failed->deleteLater();
        QCOMPARE(seen(server, 2), (QStringList{"POST /page", "POST /upload a.pdf"}));
    }

    void silentServerTimesOut()
    {
        PythonServer server("network/web_peer.py");
        WebReader reader;
        reader.setTimeout(300);
        QNetworkReply *reply = reader.getSync(url(server, "/silent"));
        QVERIFY(reply);
        QVERIFY(reply->error() != QNetworkReply::NoError);
        reply->deleteLater();
    }

    // TLS against openssl's own server with a throw-away certificate.
    void certificatesAreChecked()
    {
        SelfSignedCertificate certificate;
        QVERIFY(certificate.isValid());
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        // -HTTP serves files that hold a whole answer, its length included.
        TempWorkDir dir;
        QFile answer(dir.filePath("odgovor.txt"));
        QVERIFY(answer.open(QIODevice::WriteOnly));
        answer.write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 7\r\n\r\nzdravo\n");
        answer.close();
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.setWorkingDirectory(dir.path());
        openssl.start("openssl", {"s_server", "-accept", QString("127.0.0.1:%1").arg(port), "-cert",
                                  certificate.certificatePath(), "-key", certificate.keyPath(), "-HTTP", "-quiet"});
        QVERIFY(openssl.waitForStarted());
        QVERIFY(QTest::qWaitFor([port] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            return s.waitForConnected(200);
        }, 10000));
        const QString address = QString("https://127.0.0.1:%1/odgovor.txt").arg(port);

        LogCapture log;
        WebReader reader;
        QNetworkReply *reply = reader.getSync(address);
        QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
        QVERIFY(log.contains(QtCriticalMsg, "SSL Errors, veza odbijena"));
        reply->deleteLater();

        // Relaxed for a named host only.
        reader.setInsecureHosts("printer.local, 127.0.0.1");
        QCOMPARE(reader.insecureHosts(), QString("printer.local,127.0.0.1"));
        QCOMPARE(reader.getSyncData(address), QByteArray("zdravo\n"));
        QVERIFY(log.contains(QtWarningMsg, "Ignoring SSL Errors: "));
        openssl.kill();
        openssl.waitForFinished();
    }

    void secretsStayOutOfTheLog()
    {
        PythonServer server("network/web_peer.py");
        LogCapture log;
        WebReader reader;
        reader.getSync(url(server, "/cookie"))->deleteLater();
        const QJsonObject o = echo(reader.postSync(url(server, "/echo"), "user=pera&password=tajna%21"));
        QCOMPARE(o.value("body").toString(), QString("user=pera&password=tajna%21"));
        QCOMPARE(o.value("cookie").toString(), QString("A=1; path=/"));
        QVERIFY(log.contains("user=pera&password=***"));
        QVERIFY(log.contains(">> Cookie A=***; path=/"));
        // A secret in the address's query, and a long body cut short.
        reader.getSync(url(server, "/echo?user=pera&token=tajna1#x"))->deleteLater();
        QVERIFY(log.contains("/echo?user=pera&token=***#x"));
        reader.postSync(url(server, "/echo"), "v=" + QByteArray(WebReader::maxLoggedBody * 2, 'z'))->deleteLater();
        QVERIFY(log.contains(QString("... (%1 bytes)").arg(WebReader::maxLoggedBody * 2 + 2)));
        QVERIFY(!log.contains(QString(WebReader::maxLoggedBody + 1, 'z')));
        QVERIFY2(!log.contains("tajna") && !log.contains("A=1"), qPrintable(log.dump()));
    }
};

QTEST_MAIN(TestWebReader)
#include "tst_webreader.moc"
