// The register web login against an imitation of the register's site.
#include "LogCapture.h"
#include "PythonServer.h"
#include "RegistarLogin.h"

#include <QTimer>
#include <QtTest>

class TestRegistarLogin : public QObject
{
    Q_OBJECT

    static QString site(const PythonServer &server) { return QString("http://127.0.0.1:%1").arg(server.port()); }

private slots:
    void loginWhenSentToTheSessionPage()
    {
        PythonServer server("subjects/login_peer.py", {"Session.asp"});
        QVERIFY(server.port() > 0);
        LogCapture log;
        RegistarLogin login("user=pera&password=tajna");
        login.setSiteUrl(site(server));

        // Nothing leaves before the first tick, five minutes on.
        auto *timer = login.findChild<QTimer *>();
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 300000);
        QCoreApplication::processEvents();
        QVERIFY(!log.contains("-> index"));

        login.index();
        // Index, the session page it is sent to, one login, whose own
        // answer asks for nothing more.
        QTRY_COMPARE(log.count("<- response"), 2);
        QCOMPARE(log.count(QtWarningMsg, "-> login"), 1);
        const QStringList lines = server.lines(3);
        QCOMPARE(lines, (QStringList{"GET /montenegro/index.asp -", "GET /montenegro/asp/Session.asp -",
                                     "POST /montenegro/asp/logon.asp - user=pera&password=tajna"}));
        QVERIFY(!log.contains("tajna"));

        // The next tick carries the login's cookie and stays on the index.
        login.index();
        QTRY_COMPARE(log.count("<- response"), 3);
        QCOMPARE(server.lines(4).last(), QString("GET /montenegro/index.asp ASPSESSION=ok; path=/"));
        QCOMPARE(log.count(QtWarningMsg, "-> login"), 1);
    }

    void lowerCaseSessionPageIsNoLogin()
    {
        PythonServer server("subjects/login_peer.py", {"session_expired.asp"});
        LogCapture log;
        RegistarLogin login("user=pera");
        login.setSiteUrl(site(server));
        login.index();
        QTRY_COMPARE(log.count("<- response"), 1);
        QVERIFY(log.contains("session_expired.asp"));
        QVERIFY(!log.contains("-> login"));
    }

    void timerReadsTheIndex()
    {
        PythonServer server("subjects/login_peer.py", {"Session.asp"});
        LogCapture log;
        RegistarLogin login("user=pera");
        login.setSiteUrl(site(server));
        auto *timer = login.findChild<QTimer *>();
        timer->setInterval(1);
        QTRY_VERIFY(log.contains(QtWarningMsg, "-> index"));
        timer->stop();
    }
};

QTEST_MAIN(TestRegistarLogin)
#include "tst_registarlogin.moc"
