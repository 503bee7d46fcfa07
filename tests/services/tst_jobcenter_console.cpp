/*
 * Runs the job centre in an application without a GUI: it writes its settings file, logs a new job
 * and leaves the finished one alone.
 */
#include "Job.h"
#include "JobCenter.h"
#include "LogCapture.h"
#include "TempWorkDir.h"

#include <QtTest>

// The windowless mode: a console application only logs new jobs.
class TestJobCenterConsole : public QObject
{
    Q_OBJECT

private slots:
    void consoleLogsAndKeepsJobs()
    {
        TempWorkDir dir;
        LogCapture capture;
        capture.setQuiet(true);
        JobCenter::instance();
        QVERIFY(QFile::exists(dir.filePath("data/settings.ini")));
        QPointer<Job> job = new Job("Pull");
        QVERIFY(capture.contains(QtDebugMsg, "JobCenter - Job started  \"Pull\""));
        job->setTotal(1);
        job->finish();
        // Would carry out a posted delete, so a surviving job was really kept.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(job);
        delete job.data();
    }
};

QTEST_GUILESS_MAIN(TestJobCenterConsole)
#include "tst_jobcenter_console.moc"
