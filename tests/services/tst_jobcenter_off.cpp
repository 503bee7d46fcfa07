/*
 * Starts the job centre with a settings file that already says gui=false, and checks that a job
 * then gets no log line from the centre, no window and no release at its end. The file has to be
 * on disk before instance() is called.
 */
#include "Job.h"
#include "JobCenter.h"
#include "JobForm.h"
#include "LogCapture.h"
#include "TempWorkDir.h"

#include <QApplication>
#include <QtTest>

// A GUI application whose settings turn the centre's handling off.
class TestJobCenterOff : public QObject
{
    Q_OBJECT

private slots:
    void settingFalseShowsNothing()
    {
        TempWorkDir dir;
        QVERIFY(QDir(dir.path()).mkpath("data"));
        QFile ini(dir.filePath("data/settings.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[jobcenter]\ngui=false\n");
        ini.close();

        LogCapture capture;
        capture.setQuiet(true);
        JobCenter::instance();
        // Drops what the centre logged at its start, so the single line counted below is the job's
        // own.
        capture.clear();
        QPointer<Job> job = new Job("Skripta");
        job->setTotal(1);
        // Gives a queued reaction of the centre its chance before its absence is checked.
        QCoreApplication::processEvents();
        QCOMPARE(capture.lines().size(), 1);
        QVERIFY(capture.contains(QtDebugMsg, "\"Skripta\"  ~ JOB Started/created"));
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<JobForm *>(w));
        job->finish();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(job);

        // The file keeps the value it had.
        QSettings settings(dir.filePath("data/settings.ini"), QSettings::IniFormat);
        QCOMPARE(settings.value("jobcenter/gui").toString(), QString("false"));
        delete job.data();
    }
};

QTEST_MAIN(TestJobCenterOff)
#include "tst_jobcenter_off.moc"
