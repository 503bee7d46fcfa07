// The operator web-portal gateway against an imitation of the portal (sms_peer.py).
#include "LogCapture.h"
#include "SmsPeer.h"
#include "TMobileSMS.h"
#include "WebReader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {

// The fields of a form body, percent-decoding undone.
QMap<QString, QString> form(const QString &body)
{
    // A body of "phone=67123456&message=a%26b" gives phone "67123456" and message "a&b". A name
    // that occurs twice keeps its last value, and a piece without '=' becomes both name and value,
    // since indexOf then returns -1.
    QMap<QString, QString> fields;
    for (const QString &pair : body.split('&')) {
        const int equals = pair.indexOf('=');
        // The cut comes before the decoding, so an encoded '&' or '=' in a value cannot split it.
        // fromPercentEncoding leaves '+' alone: a blank posted as '+' would stay '+' and fail the
        // comparison in sends().
        fields.insert(pair.left(equals), QUrl::fromPercentEncoding(pair.mid(equals + 1).toUtf8()));
    }
    return fields;
}

// Each sign here has a meaning in a form body, so a value posted without encoding would arrive
// damaged. It holds no colon because setLogin() refuses a login with more than one.
const QString password = "pa&ss+%=";

} // namespace

// Drives TMobileSMS through its settings, its number rewriting and whole send attempts, with
// SmsPeer playing the portal. A test starts the peer with the login and token it should accept,
// lets configure() point the gateway at it, then compares the gateway's result, signals and log
// with the requests the peer recorded. Failures come from the peer's arguments, while the
// gateway's own setup stays the same. The signal counts are read straight after sendMessage(), so
// an attempt has to be finished when that call returns.
class TestPortalGateway : public QObject
{
    Q_OBJECT

    static void configure(TMobileSMS &gateway, const SmsPeer &portal)
    {
        // Token and login must match the arguments the sends() peer is started with; failures()
        // changes the peer's side to get a refusal.
        gateway.setObjectName("tm");
        gateway.setHost(portal.host());
        gateway.setToken("tok");
        gateway.setLogin("069514382:" + password);
    }

private slots:
    void settings()
    {
        TMobileSMS gateway;
        QCOMPARE(gateway.messageSize(), 120);
        QCOMPARE(gateway.defaultNumber(), QString());
        QCOMPARE(gateway.login(), QString());
        QCOMPARE(gateway.host(), QString());

        // Spy and log have to exist before the first setLogin(), or the two refusals would go
        // uncounted.
        QSignalSpy spy(&gateway, &TMobileSMS::loginChanged);
        LogCapture log;
        // Two colons and no colon are both refused: the login does not change, no signal goes out
        // and each call logs one error.
        gateway.setLogin("069:a:b");
        gateway.setLogin("069");
        QCOMPARE(spy.count(), 0);
        QCOMPARE(log.count(QtCriticalMsg, "login mora biti u formatu broj:lozinka"), 2);
        // An empty password is accepted as long as the colon is there. The repeated call sets the
        // same value, so the two calls give one signal.
        gateway.setLogin("069:");
        gateway.setLogin("069:");
        QCOMPARE(spy.count(), 1);
        gateway.setLogin("069:tajna");
        // The password never reads back, nor goes out with the signal.
        QCOMPARE(gateway.property("login").toString(), QString("069:***"));
        QCOMPARE(spy.last().first().toString(), QString("069:***"));
        gateway.setToken("abc");
        QCOMPARE(gateway.property("token").toString(), QString("***"));
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("posted");
        // For 067 all three spellings end as 67123456. For 069 the national form keeps its zero,
        // while the +382 form loses only the prefix and becomes 69123456.
        QTest::newRow("067 national") << "067123456" << "67123456";
        QTest::newRow("+382 67") << "+38267123456" << "67123456";
        QTest::newRow("00382 67") << "0038267123456" << "67123456";
        QTest::newRow("069 national") << "069123456" << "069123456";
        QTest::newRow("+382 69") << "+38269123456" << "69123456";
    }
    void numbers()
    {
        QFETCH(QString, number);
        QFETCH(QString, posted);
        QCOMPARE(TMobileSMS::normalizedNumber(number), posted);
    }

    // Login, SMS page and send form in one session; reserved characters in
    // the password and the text arrive as they were.
    void sends_data()
    {
        // The length is that of the whole text, counted in characters; 120 is the gateway's
        // default message size, checked in settings().
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << 30 << false;
        QTest::newRow("exactly the size") << 120 << false;
        QTest::newRow("one over") << 121 << true;
    }
    void sends()
    {
        QFETCH(int, length);
        QFETCH(bool, cut);
        SmsPeer portal({"--login", "069514382:" + password, "--token", "tok"});
        TMobileSMS gateway;
        configure(gateway, portal);
        QString text = "Zdravo & dobro + 100% = ćao ";
        // The opening text has 28 characters, so the rows add 2, 92 and 93 times 'x'. A row
        // shorter than 28 would add nothing and its length would no longer be true.
        text += QString(length - text.size(), 'x');
        QSignalSpy sent(&gateway, &SMSGateway::messageSent);
        LogCapture log;
        QVERIFY(gateway.sendMessage("+38267123456", text));
        QCOMPARE(sent.count(), 1);
        // Compared with the flag in both directions: the warning must appear for 121 characters
        // and must be absent for 30 and 120.
        QCOMPARE(log.contains(QtWarningMsg, "Moze se poslati samo 120 znakova, poruka ce biti skracena na: "), cut);
        QVERIFY(!log.contains(password));

        const QList<QJsonObject> requests = portal.requests(3);
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests.at(0).value("path").toString(), QString("/my/tok"));
        const QString page = "/my/0123456789abcdef0123456789abcdef/services_sms";
        QCOMPARE(requests.at(1).value("path").toString(), page);
        QCOMPARE(requests.at(2).value("path").toString(), page + "/send");
        // The cookie on the last request shows that the session begun at login is carried through
        // to the send form.
        QVERIFY(requests.at(2).value("cookie").toString().contains("session=s1"));
        const QMap<QString, QString> fields = form(requests.at(2).value("body").toString());
        QCOMPARE(fields.value("phone"), QString("67123456"));
        // left(120) returns a shorter text whole, so this one check serves the cut and the uncut
        // rows.
        QCOMPARE(fields.value("message"), text.left(120));
        QVERIFY(gateway.findChildren<WebReader *>().isEmpty());
    }

    // Each failure ends the attempt at once: one failure signal, false, a
    // reason in lastError and no further request.
    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("logText");
        QTest::addColumn<int>("requests");
        // The last column is the number of requests the portal may see: a refused login stops
        // after the first, a refused send after login, page and form.
        QTest::newRow("wrong password") << QStringList{"--login", "069514382:other", "--token", "tok"} << " Neuspjesna prijava" << 1;
        QTest::newRow("wrong token") << QStringList{"--login", "069514382:" + password, "--token", "xyz"} << " Neuspjesna prijava" << 1;
        QTest::newRow("send refused") << QStringList{"--login", "069514382:" + password, "--token", "tok", "--portal-refuse"}
                                      << " Neuspjesno slanje " << 3;
    }
    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, logText);
        QFETCH(int, requests);
        SmsPeer portal(arguments);
        TMobileSMS gateway;
        configure(gateway, portal);
        QSignalSpy failed(&gateway, &SMSGateway::messageFailed);
        QSignalSpy sent(&gateway, &SMSGateway::messageSent);
        LogCapture log;
        QVERIFY(!gateway.sendMessage("069111222", "x"));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(sent.count(), 0);
        QVERIFY(log.contains(QtCriticalMsg, logText));
        // The blanks around the text belong to the log line, so they are trimmed before looking in
        // lastError.
        QVERIFY(gateway.lastError().contains(logText.trimmed()));
        QCOMPARE(portal.requests(requests).size(), requests);
        // Leaves a stray follow-up request time to arrive; the count must be the same after the
        // pause.
        QTest::qWait(100);
        QCOMPARE(portal.requests().size(), requests);
        QVERIFY(gateway.findChildren<WebReader *>().isEmpty());
    }

    void unreachableOrUnconfigured()
    {
        // Port 0 lets the system pick a free port, and closing the server leaves an address where
        // connections are refused. The port is read before close(), because afterwards
        // serverPort() returns 0.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const QString host = QString("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        TMobileSMS gateway;
        gateway.setLogin("069:x");
        QSignalSpy failed(&gateway, &SMSGateway::messageFailed);
        LogCapture log;
        QVERIFY(!gateway.sendMessage("069", "x")); // no host
        gateway.setHost(host);
        QVERIFY(!gateway.sendMessage("069", "x")); // nobody listening
        // One signal for each attempt, so a missing host is reported in the same way as a failed
        // connection.
        QCOMPARE(failed.count(), 2);
        QVERIFY(log.contains(QtCriticalMsg, " Neuspjesna prijava"));
    }
};

QTEST_MAIN(TestPortalGateway)
#include "tst_portalgateway.moc"
