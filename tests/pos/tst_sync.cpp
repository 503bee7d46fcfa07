// The central-server transport against the python stand-in, which checks
// the HS256 token with its own hmac.
#include "CentralServer.h"
#include "LogCapture.h"
#include "Sync.h"
#include "User.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

// All tests work on the one object from Sync::instance() and the one from User::current(), so what
// a test sets stays for the next one. init() puts the Sync settings back before each run, but not
// the URL or the user; a test sets those itself, the user through loggedIn() or loggedOut().
class TestSync : public QObject
{
    Q_OBJECT

    Sync *sync = nullptr;

    // Set the user before calling this: jsonObjectInit() takes the login member from the user
    // current at that moment.
    static QJsonObject command(const QString &name)
    {
        QJsonObject o = Sync::instance()->jsonObjectInit();
        o.insert(QStringLiteral("command"), name);
        return o;
    }

    static void loggedOut()
    {
        User *u = User::current();
        u->clearValues();
        u->setPassword(QString());
    }

    // Starting from loggedOut() keeps values of an earlier test, such as password_hash, out of
    // this user. Tests that need the hash therefore set it after this call.
    static void loggedIn(int id, const QString &name, const QString &password)
    {
        loggedOut();
        User *u = User::current();
        u->setId(id);
        u->setUsername(name);
        u->setPassword(password);
    }

private slots:
    // Qt Test calls this before every test function and again for every data row. It matters most
    // after failures(), which shortens the timeout and in most rows leaves the connection closed.
    void init()
    {
        sync = Sync::instance();
        sync->setToken(QString());
        sync->setRemoteId(QString());
        sync->setTimeout(Sync::defaultTimeout);
        sync->setLastError(QString());
        sync->open();
    }

    // Whatever identifies the till, the server's own hmac must accept the
    // token, and the claims must be the ones the server reads.
    void tokenIsAcceptedByServer_data()
    {
        QTest::addColumn<int>("userId");
        QTest::addColumn<QString>("bearer");
        QTest::addColumn<QString>("remoteId");
        QTest::addColumn<QStringList>("claims");
        // Expected claims are in alphabetical order because QJsonObject::keys() returns its keys
        // sorted.
        QTest::newRow("user with id") << 5 << QString() << "12" << QStringList{"did", "pwh", "uid"};
        // User id 0 sends the test down the login() branch, so the claims carry a name and
        // password instead of an id.
        QTest::newRow("login before a user is known") << 0 << QString() << QString() << QStringList{"pwd", "unm"};
        // A fixed bearer has no claims to read, so the expected list is empty even though user 5
        // is logged in.
        QTest::newRow("bearer token") << 5 << "fixed-secret" << QString() << QStringList();
    }

    void tokenIsAcceptedByServer()
    {
        QFETCH(int, userId);
        QFETCH(QString, bearer);
        QFETCH(QString, remoteId);
        QFETCH(QStringList, claims);
        CentralServer server({"--token", "fixed-secret"});
        QVERIFY(server.port() > 0);
        if (userId) {
            loggedIn(userId, "pera", "tajna");
        } else {
            loggedOut();
            sync->login("mika", "lozinka1");
        }
        sync->setUrl(server.url());
        sync->setToken(bearer);
        sync->setRemoteId(remoteId);
        const QJsonObject reply = sync->request(command("select"));
        // Without a user, jsonObjectInit() inside command() can leave an error text behind, as
        // envelopeWithoutUser() shows, so the login row is excused from this check.
        QVERIFY2(sync->lastError().isEmpty() || !userId, qPrintable(sync->lastError()));
        const QList<QJsonObject> seen = server.requests(1);
        // A failed QCOMPARE leaves the test function, so at(0) below is not reached with an empty
        // list.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.at(0).value("auth").toString(), QStringLiteral("ok"));
        QCOMPARE(seen.at(0).value("claims").toObject().keys(), claims);
        if (!remoteId.isEmpty())
            QCOMPARE(seen.at(0).value("claims").toObject().value("did").toString(), remoteId);
        QVERIFY(!reply.contains("error"));
    }

    void envelope()
    {
        CentralServer server;
        loggedIn(5, "pera", "tajna");
        User::current()->setValue("password_hash", User::hashPassword("tajna"));
        // One "=" makes a member; two, none, or a second "?" do not.
        sync->setUrl(server.url("/sync?shop=7&bad=a=b&none"));
        // Created before the first request so that it catches what both requests log.
        LogCapture log;
        sync->request(command("select"));
        sync->setUrl(server.url("/sync?x=1?y=2"));
        sync->request(command("select"));
        const QList<QJsonObject> seen = server.requests(2);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(0).value("envelope").toString(), QStringLiteral("ok"));
        QCOMPARE(seen.at(0).value("shop").toString(), QStringLiteral("7"));
        // From the first URL just shop=7 survives: bad=a=b has two equals signs and none has no
        // equals sign.
        QCOMPARE(seen.at(0).value("keys").toArray(), QJsonArray({"command", "login", "shop", "time"}));
        QCOMPARE(seen.at(0).value("login").toObject().value("username").toString(), QStringLiteral("pera"));
        QCOMPARE(seen.at(1).value("keys").toArray(), QJsonArray({"command", "login", "time"}));
        // The password hash went to the server but not into the log.
        QVERIFY(log.contains("password_hash") && log.contains("***"));
        // This proves something only while hashPassword() returns the same text every time for the
        // same password.
        QVERIFY2(!log.contains(User::hashPassword("tajna")), qPrintable(log.dump()));
    }

    void envelopeWithoutUser()
    {
        loggedOut();
        const QJsonObject o = sync->jsonObjectInit();
        QVERIFY(!o.contains("login"));
        // The text is compared in full, so a new wording in Sync must be copied here.
        QCOMPARE(sync->lastError(), QStringLiteral("Nije pronadjen korisnik koji vrsi sinhronizaciju (smjena)"));
        const QJsonObject time = o.value("time").toObject();
        QCOMPARE(time.value("clockSource").toInt() > 0, true);
        QVERIFY(qAbs(time.value("utc").toInt() - QDateTime::currentSecsSinceEpoch()) < 5);
    }

    // The error column is a prefix of lastError(), and replyKept says whether the reply has an
    // "error" member. Only /error keeps both the reply and the connection, since there the server
    // did answer with JSON.
    void failures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("replyKept");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("server refuses") << "/error" << "Server odbija zahtjev" << true << true;
        QTest::newRow("not JSON") << "/text" << "Primljeni dokument nije u očekivanom formatu (JSON) " << false << false;
        QTest::newRow("unauthorized") << "/unauthorized" << "NetworkError: " << false << false;
        // Not a path: failures() swaps this word for a URL on port 1 of the local machine.
        QTest::newRow("unreachable") << "unreachable" << "NetworkError: " << false << false;
        QTest::newRow("silent server") << "/silent" << "NetworkError: " << false << false;
    }

    void failures()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        QFETCH(bool, replyKept);
        QFETCH(bool, staysOpen);
        CentralServer server;
        loggedIn(5, "pera", "tajna");
        User::current()->setValue("password_hash", User::hashPassword("tajna"));
        sync->setUrl(path == "unreachable" ? QStringLiteral("http://127.0.0.1:1/sync") : server.url(path));
        // Short enough for the /silent row to end through Sync's own timeout, well inside the 10
        // seconds allowed below.
        sync->setTimeout(1500);
        LogCapture log;
        QElapsedTimer clock;
        clock.start();
        const QJsonObject reply = sync->request(command("select"));
        QVERIFY(clock.elapsed() < 10000);
        // Only the start is compared because the text after "NetworkError: " depends on the cause.
        QVERIFY2(sync->lastError().startsWith(error), qPrintable(sync->lastError()));
        QCOMPARE(reply.contains("error"), replyKept);
        QCOMPARE(sync->isOpen(), staysOpen);
        if (path == "/unauthorized")
            QVERIFY(log.contains(QtCriticalMsg, "Unauthorized"));
    }

    void portWrite()
    {
        sync->setUrl(QStringLiteral("http://127.0.0.1:1/sync"));
        QSignalSpy sent(sync, &Sync::sent);
        QSignalSpy received(sync, &Sync::received);
        // With no server, write() returns 0 but still emits both signals once, received() with an
        // empty array, so a listener gets an answer either way.
        QCOMPARE(sync->write("{}"), qint64(0));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(received.size(), 1);
        QVERIFY(received.at(0).at(0).toByteArray().isEmpty());

        CentralServer server;
        loggedIn(5, "pera", "tajna");
        User::current()->setValue("password_hash", User::hashPassword("tajna"));
        sync->setUrl(server.url());
        const QByteArray body = QJsonDocument(command("select")).toJson();
        QCOMPARE(sync->write(body), qint64(body.size()));
        // The spy still holds the signal of the failed write, so the count is 1 + 1 = 2 and the
        // new reply is at index 1.
        QCOMPARE(received.size(), 2);
        QCOMPARE(received.at(1).at(0).toByteArray().trimmed(), QByteArray("{}"));
    }
};

// Q_OBJECT is used in a .cpp file here, so the moc output has to be included after the class.
QTEST_MAIN(TestSync)
#include "tst_sync.moc"
