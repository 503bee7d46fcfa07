#include "Job.h"
#include "JobCenter.h"
#include "JobForm.h"
#include "LogCapture.h"
#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QApplication>
#include <QLabel>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

QList<JobForm *> rows()
{
    QList<JobForm *> result;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<JobForm *>(w))
            result.append(form);
    }
    return result;
}

JobForm *rowOf(Job *job)
{
    for (JobForm *form : rows()) {
        if (form->job() == job)
            return form;
    }
    return nullptr;
}

QString label(QWidget *form, const char *name)
{
    auto *l = form->findChild<QLabel *>(name);
    return l ? l->text() : QStringLiteral("<missing>");
}

// Lets a test act while the job centre logs in the application's thread,
// that is while it is looking at a job. Lines of other threads are dropped.
std::function<void(const QString &)> centreLine;

void watchCentre(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (QThread::currentThread() == QCoreApplication::instance()->thread() && centreLine)
        centreLine(message);
}

} // namespace

// A GUI application whose settings file has no "jobcenter/gui" yet.
class TestJobCenter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(!JobCenter::current());
        LogCapture capture;
        capture.setQuiet(true);
        JobCenter::instance();
        JobCenter::instance(); // a second call changes nothing
        QVERIFY(JobCenter::current());
        QCOMPARE(capture.count(QtDebugMsg, "JobCenter - kreirana instanca"), 1);
    }

    void missingSettingIsWrittenTrue()
    {
        int exitCode = -1;
        const QByteArray out = TestEnv::run(TestEnv::python(),
            {"-c", "import configparser,sys\n"
                   "c=configparser.ConfigParser()\n"
                   "c.read(sys.argv[1])\n"
                   "print(c['jobcenter']['gui'])",
             m_dir.filePath("data/settings.ini")},
            QByteArray(), &exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(out.trimmed(), QByteArray("true"));
    }

    void jobOfGuiThreadGetsItsRowAtOnce()
    {
        LogCapture capture;
        capture.setQuiet(true);
        QPointer<Job> job = new Job("Sinhronizacija");
        QPointer<JobForm> row = rowOf(job);
        QVERIFY(row); // before the constructor returned
        QVERIFY(row->isVisible());
        QVERIFY(capture.contains(QtDebugMsg, "JobCenter - Job started  \"Sinhronizacija\""));
        QCOMPARE(row->windowTitle(), QString("Sinhronizacija"));

        job->setTotal(10);
        job->setCompleted(3);
        QCOMPARE(label(row, "textProgress"), QString("3/10"));
        job->setName("Novo ime");
        QCOMPARE(label(row, "name"), QString("Novo ime"));

        // A good end closes the row, which takes the job with it.
        job->finish();
        QTRY_VERIFY(!row);
        QTRY_VERIFY(!job);
    }

    void jobFinishedOnPoolBeforeCentreSawIt()
    {
        LogCapture capture;
        capture.setQuiet(true);
        const int before = rows().size();
        QPointer<Job> job;
        QtConcurrent::run([&job] {
            auto *j = new Job("Pull artikala");
            j->setTotal(2);
            j->increment();
            j->increment();
            j->finish();
            job = j;
        }).waitForFinished();
        QVERIFY(job);
        QTRY_VERIFY(capture.contains(QtDebugMsg, "\"Pull artikala\" Finished, no need for gui"));
        QVERIFY(!capture.contains(QtWarningMsg, "Finished, no need for gui"));
        QCOMPARE(rows().size(), before);
        QVERIFY(!capture.contains("JobCenter - Job started  \"Pull artikala\""));
        // The job lives in the application's thread, so it is freed even
        // though the pool thread that made it has no event loop.
        QTRY_VERIFY(!job);
    }

    // A worker's job whose count is complete when the centre hears of it is
    // still the worker's until it is finished: freed only then.
    void jobCountedUpButNotFinishedStaysWithItsWorker()
    {
        LogCapture capture;
        capture.setQuiet(true);
        QPointer<Job> job;
        QSemaphore counted;
        QSemaphore seen;
        bool alive = false;
        QFuture<void> worker = QtConcurrent::run([&] {
            auto *j = new Job("Push dokumenata");
            j->setTotal(1);
            j->setCompleted(1);
            job = j;
            counted.release();
            seen.acquire();
            // The worker's last touches: what the centre's release must wait
            // for (skipped when the job is gone already, the fault itself).
            if (alive) {
                j->setCurrent("kraj");
                j->finish();
            }
        });
        counted.acquire();
        QTRY_VERIFY(capture.contains(QtDebugMsg, "\"Push dokumenata\" Finished, no need for gui"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        alive = !job.isNull();
        seen.release();
        worker.waitForFinished();
        QVERIFY2(alive, "deleted while its worker still had it");
        QTRY_VERIFY(!job);
    }

    void failedJobKeepsItsRowOpen()
    {
        LogCapture capture;
        capture.setQuiet(true);
        Job *job = nullptr;
        QtConcurrent::run([&job] {
            auto *j = new Job("Push dokumenata");
            j->setTotal(3);
            j->increment();
            j->setErrorCount(1);
            j->setLastError("server <b>odbio</b>");
            j->finish();
            job = j;
        }).waitForFinished();
        QTRY_VERIFY(rowOf(job));
        QPointer<JobForm> row = rowOf(job);
        QCOMPARE(label(row, "errorCount"), QString("1"));
        QCOMPARE(label(row, "lastError"), QString("server <b>odbio</b>"));
        QCoreApplication::processEvents();
        QVERIFY(row);
        QVERIFY(row->isVisible());
        row->close();
        QTRY_VERIFY(!row);
    }

    void closingRowWhileWorkerRunsKeepsJob()
    {
        LogCapture capture;
        capture.setQuiet(true);
        QThread worker;
        QObject context;
        context.moveToThread(&worker);
        worker.start();
        QPointer<Job> job;
        QMetaObject::invokeMethod(&context, [&job] {
            job = new Job("Dugi posao");
            job->setTotal(5);
        }, Qt::BlockingQueuedConnection);
        QVERIFY(job);
        QTRY_VERIFY(rowOf(job));
        QPointer<JobForm> row = rowOf(job);
        row->close();
        QTRY_VERIFY(!row);
        // The worker still drives its job.
        QMetaObject::invokeMethod(&context, [&job] {
            job->increment();
        }, Qt::BlockingQueuedConnection);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(job);
        QCOMPARE(job->completed(), 1);
        QMetaObject::invokeMethod(&context, [&job] {
            job->finish();
        }, Qt::BlockingQueuedConnection);
        QTRY_VERIFY(!job);
        worker.quit();
        worker.wait();
    }

    void backgroundJobsAnnounceTheirEnd_data()
    {
        QTest::addColumn<bool>("pool");
        QTest::addColumn<bool>("failed");
        // Freed before the centre's thread got to it, as the program's end
        // frees what its pool left behind.
        QTest::addColumn<bool>("freedFirst");
        QTest::newRow("GUI thread, failed") << false << true << false;
        QTest::newRow("pool, failed before the centre saw it") << true << true << false;
        QTest::newRow("pool, good") << true << false << false;
        QTest::newRow("pool, failed and freed before the centre saw it") << true << true << true;
    }

    // Work the program does on its own (synchronisation, update checks)
    // gets no row in front of the cashier; how it ended is announced for
    // the status area, and the job is freed.
    void backgroundJobsAnnounceTheirEnd()
    {
        QFETCH(bool, pool);
        QFETCH(bool, failed);
        QFETCH(bool, freedFirst);
        LogCapture capture;
        capture.setQuiet(true);
        QSignalSpy ended(JobCenter::current(), &JobCenter::backgroundJobFinished);
        const int before = rows().size();
        QPointer<Job> job;
        const auto work = [&job, failed] {
            Job *j = Job::create("PosSync: Push sinhronizacija", Job::Background);
            j->setTotal(1);
            if (failed) {
                j->setErrorCount(1);
                j->setLastError("NetworkError: Host pelkari.me not found");
            }
            j->finish();
            job = j;
        };
        if (pool) {
            // A thread of its own: a pool waited on may run the work in the
            // waiting thread itself.
            std::unique_ptr<QThread> worker(QThread::create(work));
            worker->start();
            worker->wait();
        } else {
            work();
        }
        if (freedFirst) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!job);
            QCoreApplication::processEvents();
            // The centre never reaches into the freed job.
            QVERIFY2(!capture.contains("JobCenter - Job started (background)"), qPrintable(capture.dump()));
        }
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(ended.first().at(0).toString(), QString("PosSync: Push sinhronizacija"));
        QCOMPARE(ended.first().at(1).toString(), failed ? QString("NetworkError: Host pelkari.me not found") : QString());
        QCOMPARE(rows().size(), before);
        QTRY_VERIFY(!job);
    }

    // A worker may free its job itself, on its own thread (a job given a
    // parent of the worker's, or deleted by it): the centre, which looks at
    // a new job later in its own thread, never reaches into a freed job.
    // First the freeing is let go exactly while the centre looks at the job;
    // then pool threads free many jobs while the centre reads them.
    void jobFreedByItsWorkerWhileTheCentreLooks()
    {
        QSemaphore made;
        QSemaphore mayFree;
        QSemaphore freed;
        bool looked = false;
        bool freedWhileLooked = false;
        centreLine = [&](const QString &line) {
            if (looked || !line.contains("\"Oslobodjen na radniku\" Finished, no need for gui"))
                return;
            looked = true;
            mayFree.release();
            // Long enough for a free that nothing holds back.
            freedWhileLooked = freed.tryAcquire(1, 500);
        };
        const QtMessageHandler earlier = qInstallMessageHandler(watchCentre);
        std::unique_ptr<QThread> worker(QThread::create([&] {
            QObject owner;
            auto *job = new Job("Oslobodjen na radniku", &owner);
            job->setTotal(1);
            job->finish();
            made.release();
            mayFree.acquire();
            delete job;
            freed.release();
        }));
        worker->start();
        made.acquire();
        QTRY_VERIFY(looked);
        QVERIFY(worker->wait(10000));
        qInstallMessageHandler(earlier);
        centreLine = nullptr;
        QVERIFY2(!freedWhileLooked, "the worker freed the job while the centre was looking at it");

        LogCapture capture;
        capture.setQuiet(true);
        const int before = rows().size();
        QThreadPool pool;
        pool.setMaxThreadCount(4);
        for (int t = 0; t < 4; ++t) {
            pool.start([t] {
                for (int i = 0; i < 250; ++i) {
                    QObject owner;
                    auto *job = new Job(QStringLiteral("Posao %1/%2").arg(t).arg(i), i % 2 ? Job::Background : Job::Shown,
                                        &owner);
                    job->setTotal(1);
                    job->finish();
                } // the owner frees its job here, on the pool thread
            });
        }
        while (!pool.waitForDone(0))
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // A job the centre saw before its end got a row; the row outlives
        // the job its worker freed.
        for (JobForm *row : rows()) {
            if (!row->job())
                row->close();
        }
        QTRY_COMPARE(rows().size(), before);
    }

    void onJobFinishedLogsOnly()
    {
        LogCapture capture;
        capture.setQuiet(true);
        QMetaObject::invokeMethod(JobCenter::current(), "onJobFinished", Q_ARG(Job *, nullptr));
        QVERIFY(capture.contains(QtWarningMsg, "JobCenter - obrisan JOB bez sendera"));
    }

private:
    TempWorkDir m_dir;
};

QTEST_MAIN(TestJobCenter)
#include "tst_jobcenter.moc"
