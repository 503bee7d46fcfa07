// Sales that survive a killed till. A till process completes sales with a
// fiscalizer that keeps what it issued in a synced journal and is killed
// at random moments, on SQLite and on MariaDB. After each kill the till is
// started again to settle what it left, and the database must then hold:
// every receipt the fiscalizer issued in exactly one closed sale, numbers
// without repeats or gaps, stock and the period's total as the closed
// sales say, no half-stored sale among the closed ones, no sale left under
// way, and every sale the till reported complete.
//
// A till killed in its push, after the server answered a batch and before
// the till stored all of that answer, sends that batch once more; the
// server knows it, and nothing else goes twice.
#include "CentralServer.h"
#include "CrashRig.h"
#include "DocumentFixture.h"
#include "SyncSales.h"
#include "TempWorkDir.h"

#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QtTest>

class TestCrash : public QObject
{
    Q_OBJECT

private slots:
    void tillKilled_data() { DbFixture::addEngineRows(); }
    void tillKilled()
    {
        DOCUMENT_FIXTURE(db);
        QVERIFY(CrashRig::prepare(db));
        TempWorkDir folder;
        TillRig rig(db, folder.path());
        QRandomGenerator random(20260301);
        // Each run of the till starts by settling what the last one left,
        // and the database is looked at before the till sells on.
        const int kills = 32;
        for (int kill = 0; kill <= kills; ++kill) {
            QProcess *till = rig.startTill();
            QString why;
            QVERIFY2(rig.waitSettled(till, &why), qPrintable(why));
            const QStringList faults = rig.faults();
            QVERIFY2(faults.isEmpty(), qPrintable(QString("after kill %1:\n").arg(kill) + faults.join('\n')));
            if (kill == kills) {
                rig.stop(till);
                break;
            }
            rig.go(till);
            QTest::qSleep(int(random.bounded(40, 400)));
            rig.stop(till);
            // A kill that cuts the fiscalizer's journal append mid-line is
            // rare by chance (a page boundary inside the line) but leaves a
            // fragment without its newline for the next run to append to:
            // once in the run it is made certain.
            if (kill == 1) {
                QFile journal(folder.filePath("journal.txt"));
                QVERIFY(journal.open(QIODevice::Append));
                QVERIFY(journal.write("{\"code\":\"") > 0);
            }
        }
        qInfo() << kills << "kills," << rig.reported() << "sales reported," << rig.closed() << "closed";
        // The till sold between the kills. How much depends on the build and
        // the machine (a sanitizer build sells a few sales a second), not on
        // what is checked: a slow sale is only killed mid-way more often.
        QVERIFY2(rig.reported() > 0, "the till completed no sale");
    }

    void pushKilledBeforeItsMarks_data()
    {
        // The engine column as DOCUMENT_FIXTURE reads it.
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("mark");
        for (DbFixture::Engine engine : {DbFixture::Sqlite, DbFixture::Mysql}) {
            const QString name = engine == DbFixture::Sqlite ? "sqlite" : "mysql";
            QTest::newRow(qPrintable(name + ", at the reply")) << int(engine) << "0";
            QTest::newRow(qPrintable(name + ", among its marks")) << int(engine) << "2";
        }
    }

    void pushKilledBeforeItsMarks()
    {
        QFETCH(QString, mark);
        SYNC_FIXTURE(db);
        SyncSales::signIn();
        const QList<int> sales = SyncSales::closedSales(7);
        QCOMPARE(sales.size(), 7);
        const auto unsent = [&db] {
            return db.cli("SELECT id FROM document WHERE status = 'ok' AND remote_id IS NULL ORDER BY id");
        };
        const auto texts = [](const QList<int> &ids) {
            QStringList list;
            for (int id : ids)
                list << QString::number(id);
            return list;
        };
        CentralServer server;
        TempWorkDir folder;
        TillRig rig(db, folder.path());
        QProcessEnvironment push;
        push.insert("CRASH_SYNC_URL", server.url());
        push.insert("CRASH_PUSH_BATCH", "3");
        QProcessEnvironment killed = push;
        killed.insert("CRASH_KILL_AT_REPLY", "2");
        killed.insert("CRASH_KILL_AT_MARK", mark);

        TillRig::Run run = rig.runToEnd("push", killed);
        QVERIFY2(run.ended && run.killed, qPrintable(run.output));
        // The first batch is marked; nothing of the answer to the second is
        // stored, also when the kill came as it was being written.
        QCOMPARE(unsent(), texts(sales.mid(3)));

        run = rig.runToEnd("push", push);
        QVERIFY2(run.ended && !run.killed && run.output.contains("pushed"), qPrintable(run.output));
        QCOMPARE(unsent(), QStringList());
        const QList<QJsonObject> seen = server.requests(5, 3000);
        const auto joined = [](const QJsonValue &ids) {
            QStringList list;
            for (const QJsonValue &id : ids.toArray())
                list << QString::number(id.toInt());
            return list.join(',');
        };
        QStringList sent;
        QStringList repeated;
        for (const QJsonObject &request : seen) {
            sent << joined(request.value("documents"));
            repeated << joined(request.value("repeated"));
        }
        const QString first = texts(sales.mid(0, 3)).join(','), lost = texts(sales.mid(3, 3)).join(',');
        QCOMPARE(sent, (QStringList{first, lost, lost, texts(sales.mid(6)).join(',')}));
        QCOMPARE(repeated, (QStringList{QString(), QString(), lost, QString()}));
        QCOMPARE(db.cli("SELECT COUNT(DISTINCT remote_id) FROM document WHERE status = 'ok'"), QStringList{"7"});
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (CrashRig::isTillRun(argc, argv))
        return CrashRig::runTill(QString::fromLatin1(argv[2]));
    // Thirty-odd kills of a till on a busy disk take longer than Qt Test's
    // usual five minutes for one function.
    qputenv("QTEST_FUNCTION_TIMEOUT", "900000");
    TestCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crash.moc"
