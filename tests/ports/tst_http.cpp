// HTTPPort against python's http.server on loopback.
#include "HTTPPort.h"
#include "LogCapture.h"
#include "PythonServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

// Each test that needs a peer starts its own server, and HTTPPort::write() is expected to finish
// the whole exchange before it returns, so the spies are read straight after it without running an
// event loop.
class TestHttp : public QObject
{
    Q_OBJECT

private:
    QString url(const PythonServer &server, const QString &path)
    {
        // Only usable once the server has reported a port above 0, which is why the tests check
        // that first.
        return QString("http://127.0.0.1:%1%2").arg(server.port()).arg(path);
    }

private slots:
    void postsAndHandsOnTheAnswer_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QJsonValue>("authorization");
        // Without a token the peer must answer with an explicit JSON null. A missing member would
        // be Undefined, which is not equal to Null.
        QTest::newRow("no token") << QString() << QJsonValue(QJsonValue::Null);
        QTest::newRow("token") << "s3cr3t" << QJsonValue("Bearer s3cr3t");
    }

    void postsAndHandsOnTheAnswer()
    {
        QFETCH(QString, token);
        QFETCH(QJsonValue, authorization);
        PythonServer server("ports/http_peer.py");
        QVERIFY(server.port() > 0);

        HTTPPort port;
        port.setAddress(url(server, "/echo"));
        port.setToken(token);
        QSignalSpy sent(&port, &Port::sent);
        QSignalSpy received(&port, &Port::received);
        QSignalSpy active(&port, &Port::activeChanged);

        const QByteArray request = R"({"cmd":"status"})";
        // On success the result is the size of the request. The refused and empty answers below
        // return 0 instead.
        QCOMPARE(port.write(request), qint64(request.size()));
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).toByteArray(), request);
        QCOMPARE(received.count(), 1);
        const QJsonObject answer = QJsonDocument::fromJson(received.at(0).at(0).toByteArray()).object();
        QCOMPARE(answer.value("authorization"), authorization);
        QCOMPARE(answer.value("contentType").toString(), QString("application/json"));
        QCOMPARE(answer.value("body").toString(), QString::fromUtf8(request));
        // The activity changes twice for one request: up to 3 when it starts and back to 0 when it
        // is done.
        QCOMPARE(active.count(), 2);
        QCOMPARE(active.at(0).at(0).toInt(), 3);
        QCOMPARE(port.active(), 0);
    }

    void unauthorizedAndEmptyAnswers()
    {
        PythonServer server("ports/http_peer.py");
        QVERIFY(server.port() > 0);
        HTTPPort port;
        // Opened first, so that the isOpen() check after the refusal shows a real change.
        port.open();
        QSignalSpy received(&port, &Port::received);

        LogCapture log;
        port.setAddress(url(server, "/deny"));
        QCOMPARE(port.write("{}"), qint64(0));
        QVERIFY(port.lastError().startsWith("NetworkError: "));
        QVERIFY(log.contains(QtCriticalMsg, "Unauthorized"));
        QVERIFY(!port.isOpen());
        // A failed request still emits received, with no data, so a caller waiting for its answer
        // is not left hanging.
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray());

        // The same port is used again although the refusal closed it, and the next write still
        // gives an answer.
        port.setAddress(url(server, "/empty"));
        QCOMPARE(port.write("{}"), qint64(0));
        QCOMPARE(received.count(), 2);
        QCOMPARE(received.at(1).at(0).toByteArray(), QByteArray());
    }

    void tokenSignalsOnlyChanges()
    {
        HTTPPort port;
        QSignalSpy changed(&port, &HTTPPort::tokenChanged);
        // Set by name to go through the Qt property. If "token" were not declared as one, this
        // would only create a dynamic property and tokenChanged would stay silent.
        port.setProperty("token", "a");
        port.setProperty("token", "a");
        QCOMPARE(changed.count(), 1);
    }
};

QTEST_MAIN(TestHttp)
#include "tst_http.moc"
