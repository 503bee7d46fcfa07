// Sales that survive a killed till. A till process completes sales with a
// fiscalizer that keeps what it issued in a synced journal and is killed
// at random moments, on SQLite and on MariaDB. After each kill the till is
// started again to settle what it left, and the database must then hold:
// every receipt the fiscalizer issued in exactly one closed sale, numbers
// without repeats or gaps, stock and the period's total as the closed
// sales say, no half-stored sale among the closed ones, no sale left under
// way, and every sale the till reported complete.
#include "CrashRig.h"
#include "DocumentFixture.h"
#include "TempWorkDir.h"

#include <QFile>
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
