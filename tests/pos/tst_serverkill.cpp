// Sales that survive a killed database server: a till keeps selling while
// its MariaDB server is killed and started again. Commits whose answer was
// lost are told from failed ones and the sales finished, never repeated
// blindly; afterwards the database holds what the crash test demands.
#include "CrashRig.h"
#include "DocumentFixture.h"
#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

class TestServerKill : public QObject
{
    Q_OBJECT

private slots:
    void serverKilledMidSale()
    {
        REQUIRE_MYSQL();
        TempWorkDir folder;
        OwnServer server(folder.path());
        QVERIFY2(server.start(), "own MariaDB server did not start");
        ServerOverride useOwn(server.port());
        DocumentFixture db(DbFixture::Mysql);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY(CrashRig::prepare(db));
        TillRig rig(db, folder.path());
        QRandomGenerator random(20260302);
        QProcess *till = rig.startTill();
        QString why;
        QVERIFY2(rig.waitSettled(till, &why), qPrintable(why));
        rig.go(till);
        const int kills = 10;
        int before = 0;
        for (int kill = 1; kill <= kills; ++kill) {
            QTest::qWait(int(random.bounded(150, 700)));
            server.kill();
            QVERIFY2(server.start(), "own MariaDB server did not start again");
            // The till sells again once the server is back.
            QElapsedTimer waited;
            waited.start();
            int now = rig.closed();
            while (now <= before && waited.elapsed() < 60000) {
                rig.drain(till);
                QTest::qWait(100);
                now = rig.closed();
            }
            QVERIFY2(now > before, qPrintable(QString("no sale completed after restart %1").arg(kill)));
            before = now;
        }
        rig.stop(till);
        QVERIFY2(rig.settle(&why), qPrintable(why));
        const QStringList faults = rig.faults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        qInfo() << kills << "server kills," << rig.reported() << "sales reported," << rig.closed() << "closed";
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (CrashRig::isTillRun(argc, argv))
        return CrashRig::runTill(QString::fromLatin1(argv[2]));
    qputenv("QTEST_FUNCTION_TIMEOUT", "900000");
    TestServerKill test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serverkill.moc"
