// The SMS job poller against an imitation of the job service (sms_peer.py).
#include "AndroidSMS.h"
#include "Command.h"
#include "LogCapture.h"
#include "RecordingGateway.h"
#include "SmsPeer.h"
#include "TempWorkDir.h"
#include "VostranaSMS.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

QString jobsJson()
{
    return R"([{"id": 17, "number": "069111222", "message": "Zdravo"},
               {"id": "a-2", "number": 5, "message": "x!nema kredita"},
               {"id": 3, "number": "067333444", "message": "treci"}])";
}

} // namespace

class TestSmsPoller : public QObject
{
    Q_OBJECT

    RecordingGateway *m_gateway = nullptr;
    // The poller keeps a waiting report under the working folder.
    QScopedPointer<TempWorkDir> m_dir;

    static bool check(VostranaSMS &poller, int timeoutMs = 15000)
    {
        QSignalSpy finished(&poller, &VostranaSMS::checkFinished);
        poller.pull();
        return finished.count() > 0 || finished.wait(timeoutMs);
    }

private slots:
    void init()
    {
        m_dir.reset(new TempWorkDir);
        m_gateway = new RecordingGateway;
        Object::registerObject("/test/poll-sms", m_gateway);
    }
    void cleanup()
    {
        delete m_gateway;
        m_dir.reset();
    }

    // Jobs go out in order, each reported before the next; ids come back as
    // text, the gateway's reason goes with a failure, the token with every request.
    void pullSendReport()
    {
        SmsPeer peer({"--jobs", jobsJson()});
        VostranaSMS poller;
        poller.setObjectName("poller");
        poller.setUrl(peer.url("/jobs?id=1"));
        poller.setToken("t0k");
        poller.setGateway("/test/poll-sms");
        QCOMPARE(poller.token(), QString("***"));
        LogCapture log;
        QVERIFY(check(poller));
        QVERIFY(log.contains("Broj poruka spremnih za slanje: "));
        QCOMPARE(m_gateway->calls, (QList<QStringList>{{"069111222", "Zdravo"}, {"", "x!nema kredita"}, {"067333444", "treci"}}));

        const QList<QJsonObject> requests = peer.requests(4);
        QCOMPARE(requests.size(), 4);
        for (const QJsonObject &request : requests) {
            QCOMPARE(request.value("auth").toString(), QString("Bearer t0k"));
            QCOMPARE(request.value("path").toString(), QString("/jobs?id=1"));
            QVERIFY(!SmsPeer::body(request).contains("device"));
        }
        QCOMPARE(SmsPeer::body(requests.at(0)), (QJsonObject{{"command", "pull"}}));
        const QJsonObject reports[] = {
            {{"id", "17"}, {"success", true}, {"message", ""}},
            {{"id", "a-2"}, {"success", false}, {"message", "nema kredita"}},
            {{"id", "3"}, {"success", true}, {"message", ""}},
        };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(SmsPeer::body(requests.at(i + 1)).value("command").toString(), QString("push"));
            QCOMPARE(SmsPeer::body(requests.at(i + 1)).value("sms").toObject(), reports[i]);
        }
        QVERIFY(!poller.busy());
        QVERIFY(poller.findChildren<Command *>().isEmpty());
    }

    // A refused report is tried again by the timer, and no later job goes out
    // before it is taken.
    void refusedReportRetried()
    {
        SmsPeer peer({"--jobs", jobsJson(), "--refuse", "2"});
        VostranaSMS poller;
        poller.setUrl(peer.url("/jobs"));
        poller.setGateway("/test/poll-sms");
        poller.setRetryInterval(50);
        LogCapture log;
        QVERIFY(check(poller));
        QVERIFY(log.contains(QtCriticalMsg, "Izvjestaj o slanju poruke nije poslat"));
        QStringList ids;
        for (const QJsonObject &request : peer.requests(6))
            ids << SmsPeer::body(request).value("sms").toObject().value("id").toString();
        QCOMPARE(ids, (QStringList{"", "17", "17", "17", "a-2", "3"}));
        QCOMPARE(m_gateway->calls.size(), 3);
    }

    // A report is tried without a limit, each pause twice the last up to
    // the ceiling; the failure is logged once, and nothing else goes out
    // or is asked for until the report is taken.
    void reportRetriedWithoutLimit()
    {
        SmsPeer peer({"--jobs", jobsJson(), "--refuse", "9"});
        VostranaSMS poller;
        poller.setUrl(peer.url("/jobs"));
        poller.setGateway("/test/poll-sms");
        poller.setRetryInterval(2);
        LogCapture log;
        QVERIFY(check(poller, 30000));
        QStringList ids;
        for (const QJsonObject &request : peer.requests(13))
            ids << SmsPeer::body(request).value("sms").toObject().value("id").toString();
        QCOMPARE(ids, (QStringList{"", "17", "17", "17", "17", "17", "17", "17", "17", "17", "17", "a-2", "3"}));
        QCOMPARE(m_gateway->calls.size(), 3);
        QCOMPARE(log.count(QtCriticalMsg, "Izvjestaj o slanju poruke nije poslat"), 1);
        QCOMPARE(log.count(QtCriticalMsg, "Server nije primio informaciju"), 1);
        QVERIFY(log.contains(QtDebugMsg, "za 0.06 sekundi, pokusaj 9"));
        QVERIFY(!QFile::exists(poller.reportFile()));
        QVERIFY(!poller.busy());
        QVERIFY(poller.findChildren<Command *>().isEmpty());
    }

    // A report still waiting when the program stops is the first thing
    // the next run sends; only then are jobs asked for.
    void waitingReportSurvivesARestart()
    {
        {
            SmsPeer peer({"--jobs", jobsJson(), "--refuse", "100"});
            VostranaSMS poller;
            poller.setId(4);
            poller.setUrl(peer.url("/jobs"));
            poller.setGateway("/test/poll-sms");
            poller.setRetryInterval(100000);
            QSignalSpy finished(&poller, &VostranaSMS::checkFinished);
            poller.pull();
            QCOMPARE(finished.count(), 0);
            QCOMPARE(m_gateway->calls.size(), 1);
            QVERIFY(QFile::exists(poller.reportFile()));
        }
        SmsPeer peer({"--jobs", R"([{"id": 8, "number": "069", "message": "novo"}])"});
        VostranaSMS poller;
        poller.setId(4);
        poller.setUrl(peer.url("/jobs"));
        poller.setGateway("/test/poll-sms");
        LogCapture log;
        QVERIFY(check(poller));
        QVERIFY(log.contains(QtWarningMsg, "Izvjestaj o slanju poruke iz prethodnog rada"));
        const QList<QJsonObject> requests = peer.requests(3);
        QCOMPARE(SmsPeer::body(requests.at(0)).value("sms").toObject(),
                 (QJsonObject{{"id", "17"}, {"success", true}, {"message", ""}}));
        QCOMPARE(SmsPeer::body(requests.at(1)), (QJsonObject{{"command", "pull"}}));
        QCOMPARE(SmsPeer::body(requests.at(2)).value("sms").toObject().value("id").toString(), QString("8"));
        QCOMPARE(m_gateway->calls.size(), 2);
        QVERIFY(!QFile::exists(poller.reportFile()));
    }

    // A message the gateway may have sent without its outcome being kept
    // is reported as unconfirmed, never sent again.
    void reportOfAnInterruptedSend()
    {
        SmsPeer peer;
        QDir().mkpath("data");
        QFile kept("data/sms-izvjestaj-4.json");
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write(R"({"id":"5","success":false,"message":"Slanje prekinuto prije potvrde gateway-a"})");
        kept.close();
        VostranaSMS poller;
        poller.setId(4);
        poller.setUrl(peer.url("/jobs"));
        poller.setGateway("/test/poll-sms");
        QVERIFY(check(poller));
        QCOMPARE(SmsPeer::body(peer.requests(1).at(0)).value("sms").toObject().value("success").toBool(), false);
        QVERIFY(m_gateway->calls.isEmpty());
        QVERIFY(!kept.exists());
    }

    // Jobs handed over directly wait for a report kept from the last run:
    // it is sent first, never overwritten by the next job's.
    void processSendsTheKeptReportFirst()
    {
        SmsPeer peer;
        QDir().mkpath("data");
        QFile kept("data/sms-izvjestaj-4.json");
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write(R"({"id":"5","success":true,"message":""})");
        kept.close();
        VostranaSMS poller;
        poller.setId(4);
        poller.setUrl(peer.url("/jobs"));
        poller.setGateway("/test/poll-sms");
        auto *job = new Command(&poller);
        job->setName("9");
        job->command = "069";
        job->data = "direktno";
        poller.addCommand(job);
        QSignalSpy finished(&poller, &VostranaSMS::checkFinished);
        poller.process();
        QVERIFY(finished.count() > 0 || finished.wait(15000));
        QStringList ids;
        for (const QJsonObject &request : peer.requests(2))
            ids << SmsPeer::body(request).value("sms").toObject().value("id").toString();
        QCOMPARE(ids, (QStringList{"5", "9"}));
        QCOMPARE(m_gateway->calls, (QList<QStringList>{{"069", "direktno"}}));
        QVERIFY(!kept.exists());
    }

    // A kept report that cannot be read is moved aside, not deleted, and
    // the check goes on; a large one is read whole.
    void unreadableKeptReportSetAside()
    {
        SmsPeer peer({"--jobs", R"([{"id": 8, "number": "069", "message": "novo"}])"});
        QDir().mkpath("data");
        QFile kept("data/sms-izvjestaj-4.json");
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write(QByteArray("{\"id\":\"5\",\"success\":false,\"message\":\"") + QByteArray(100 * 1024, 'x'));
        kept.close();
        VostranaSMS poller;
        poller.setId(4);
        poller.setUrl(peer.url("/jobs"));
        poller.setGateway("/test/poll-sms");
        LogCapture log;
        QVERIFY(check(poller));
        QVERIFY(log.contains(QtCriticalMsg, "Izvjestaj o slanju poruke nije ispravan"));
        QVERIFY(!kept.exists());
        QFile aside("data/sms-izvjestaj-4.json.neispravan");
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.size(), qint64(100 * 1024 + 37));
        aside.close();
        QCOMPARE(m_gateway->calls.size(), 1);

        // A whole report of the same size is sent as it stands.
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write(QByteArray("{\"id\":\"6\",\"success\":false,\"message\":\"") + QByteArray(100 * 1024, 'y') + "\"}");
        kept.close();
        SmsPeer second;
        VostranaSMS again;
        again.setId(4);
        again.setUrl(second.url("/jobs"));
        again.setGateway("/test/poll-sms");
        QVERIFY(check(again));
        const QJsonObject report = SmsPeer::body(second.requests(1).at(0)).value("sms").toObject();
        QCOMPARE(report.value("id").toString(), QString("6"));
        QCOMPARE(report.value("message").toString().size(), 100 * 1024);
    }

    // A report whose exchange failed is not counted as taken.
    void failedExchangeIsNotTaken()
    {
        SmsPeer peer({"--jobs", R"([{"id": 1, "number": "069", "message": "a"}])"});
        VostranaSMS poller;
        poller.setUrl(peer.url("/jobs"));
        poller.setGateway("/test/poll-sms");
        poller.setRetryInterval(200);
        m_gateway->hook = [&]() { poller.setUrl(peer.url("/fail")); };
        QSignalSpy finished(&poller, &VostranaSMS::checkFinished);
        poller.pull();
        QCOMPARE(finished.count(), 0);
        QVERIFY(poller.lastError().contains("Server ne odgovara na zahtjev"));
        poller.setUrl(peer.url("/jobs"));
        QVERIFY(finished.wait(5000));
        const QList<QJsonObject> requests = peer.requests(3);
        QCOMPARE(requests.at(1).value("path").toString(), QString("/fail"));
        QCOMPARE(requests.at(2).value("path").toString(), QString("/jobs"));
        QCOMPARE(SmsPeer::body(requests.at(2)).value("sms").toObject().value("id").toString(), QString("1"));
    }

    // A slow service is given up after the time-out; a pull that arrives
    // meanwhile is ignored. Failing and non-JSON answers queue nothing.
    void badServices()
    {
        SmsPeer peer;
        VostranaSMS poller;
        poller.setGateway("/test/poll-sms");
        poller.setUrl(peer.url("/slow"));
        poller.setTimeout(500);
        LogCapture log;
        QTimer::singleShot(100, &poller, &VostranaSMS::pull);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(check(poller));
        QVERIFY(clock.elapsed() < 2500);
        QVERIFY(log.contains("Provjera je vec u toku"));
        QCOMPARE(peer.requests(1).size(), 1);
        QVERIFY(poller.lastError().startsWith("Server ne odgovara na zahtjev\nGreska: "));

        poller.setUrl(peer.url("/fail"));
        poller.setLastError(QString());
        QVERIFY(check(poller));
        QVERIFY(poller.lastError().startsWith("Server ne odgovara na zahtjev"));

        poller.setUrl(peer.url("/notjson"));
        QVERIFY(check(poller));
        QCOMPARE(poller.lastError(), QString("Primljeni dokument nije u očekivanom formatu (JSON) "));
        QVERIFY(m_gateway->calls.isEmpty());
    }

    // With an interval the next check follows on its own; 0 ends it.
    void interval()
    {
        SmsPeer peer;
        VostranaSMS poller;
        poller.setUrl(peer.url("/jobs"));
        poller.setGateway("/test/poll-sms");
        poller.setInterval(300);
        LogCapture log;
        QVERIFY(check(poller));
        QVERIFY(log.contains("Nova provjera zakazana u "));
        QSignalSpy finished(&poller, &VostranaSMS::checkFinished);
        QVERIFY(finished.wait(5000));
        poller.setInterval(0);
        QVERIFY(finished.wait(5000));
        const int requests = peer.requests(3).size();
        QTest::qWait(700);
        QCOMPARE(peer.requests().size(), requests);
    }

    void gatewayBinding()
    {
        SmsPeer peer({"--jobs", jobsJson()});
        VostranaSMS poller;
        poller.setUrl(peer.url("/jobs"));
        QObject other;
        Object::registerObject("/test/not-a-gateway", &other);
        LogCapture log;
        poller.setGateway("/test/not-a-gateway");
        QCOMPARE(poller.gateway(), QString());
        QVERIFY(log.contains(QtCriticalMsg, "Treba da bude (naslijedjena) klasa SMSGateway"));

        // Without a gateway, jobs are dropped unreported.
        QVERIFY(check(poller));
        QCOMPARE(log.count(QtCriticalMsg, "Nije podesen sms gateway za slanje poruka"), 3);
        QCOMPARE(peer.requests(1).size(), 1);

        poller.setGateway("/test/poll-sms");
        poller.setGateway("/test/not-a-gateway");
        QCOMPARE(poller.gateway(), QString("/test/poll-sms"));
    }
};

QTEST_GUILESS_MAIN(TestSmsPoller)
#include "tst_smspoller.moc"
