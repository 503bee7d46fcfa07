/*
 * Checks how a Job reports its state: which signals it emits and in what order, what it logs, when
 * it frees itself, and what another thread reads from its counters. The order cases are table
 * driven: a comma-separated script is replayed on a Job while JobTrace turns its signals into
 * text, and the resulting list is compared as a whole. The lifetime cases hold jobs in QPointer,
 * which goes null on deletion, and dispatch deferred deletes by hand. LogCapture comes before the
 * jobs in a test, because construction already logs.
 */
#include "Job.h"
#include "LogCapture.h"

#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

// Records every signal of a job as "name(args)" in emission order.
class JobTrace : public QObject
{
public:
    // Connects from here on, so whatever a job emits in its own constructor is not in the log.
    // Passing this as context ends the connections with the trace. Booleans go through arg() as
    // numbers: true is logged as finished(1).
    explicit JobTrace(Job *job)
    {
        connect(job, &Job::nameChanged, this, [this](const QString &v) { log << "name(" + v + ")"; });
        connect(job, &Job::totalChanged, this, [this](int v) { log << QString("total(%1)").arg(v); });
        connect(job, &Job::completedChanged, this, [this](int v) { log << QString("completed(%1)").arg(v); });
        connect(job, &Job::terminateChanged, this, [this](bool v) { log << QString("terminate(%1)").arg(v); });
        connect(job, &Job::errorCountChanged, this, [this](int v) { log << QString("errorCount(%1)").arg(v); });
        connect(job, &Job::curentChanged, this, [this](const QString &v) { log << "current(" + v + ")"; });
        connect(job, &Job::finished, this, [this](bool v) { log << QString("finished(%1)").arg(v); });
        connect(job, &Job::backgroundChanged, this, [this] { log << "background"; });
    }
    QStringList log;
};

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in order of declaration.
// signalOrders_data() is not a test of its own: it supplies the rows, and signalOrders() runs once
// per row.
class TestJob : public QObject
{
    Q_OBJECT

private slots:
    void constructionAnnouncesAndLogs()
    {
        LogCapture capture;
        capture.setQuiet(true);
        auto *job = new Job("Uvoz artikala");
        QCOMPARE(job->name(), QString("Uvoz artikala"));
        QCOMPARE(job->total(), 0);
        QCOMPARE(job->completed(), 0);
        QCOMPARE(job->errorCount(), 0);
        QCOMPARE(job->terminate(), false);
        QVERIFY(job->current().isNull());
        QVERIFY(!job->isSuccessful());
        QVERIFY(capture.contains(QtDebugMsg, "\"Uvoz artikala\"  ~ JOB Started/created"));
        delete job;
        QVERIFY(capture.contains(QtDebugMsg, "\"Uvoz artikala\"  ~ JOB Finished/deleted "));

        // An empty name leaves the name as it was: no nameChanged.
        Job empty("");
        QVERIFY(!empty.name().isNull());
        QVERIFY(empty.name().isEmpty());
    }

    void signalOrders_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("successful");

        QTest::newRow("finish without total")
            << "finish" << QStringList{"total(1)", "completed(1)", "finished(1)"} << true;
        // With the total still 0, finish() first sets a total of 1, which puts the counter back
        // from 3 to 0, and then completes it. The reset is announced before the new total.
        QTest::newRow("three increments then finish")
            << "inc,inc,inc,finish"
            << QStringList{"completed(1)", "completed(2)", "completed(3)", "completed(0)", "total(1)", "completed(1)", "finished(1)"}
            << true;
        // setTotal() restarts the count even when the total stays the same: completed goes from 5
        // to 0, but no second total(5) follows.
        QTest::newRow("same total resets completed only")
            << "total5,set5,total5" << QStringList{"total(5)", "completed(5)", "completed(0)"} << false;
        QTest::newRow("increment past total")
            << "total2,inc,inc,inc" << QStringList{"total(2)", "completed(1)", "completed(2)", "completed(3)"} << false;
        // increment() does not stop at the total, so 3 of 2 is reached; finish() then brings
        // completed back to 2.
        QTest::newRow("past total then finish")
            << "total2,inc,inc,inc,finish"
            << QStringList{"total(2)", "completed(1)", "completed(2)", "completed(3)", "completed(2)", "finished(1)"} << true;
        // finish() fills the counter despite the error, so a full count does not mean success:
        // only finished(0) and isSuccessful() tell.
        QTest::newRow("one error")
            << "total1,error,finish" << QStringList{"total(1)", "errorCount(1)", "completed(1)", "finished(0)"} << false;
        // The second finish() finds completed already at 3, so finished is the one signal that
        // repeats.
        QTest::newRow("finish twice")
            << "total3,finish,finish" << QStringList{"total(3)", "completed(3)", "finished(1)", "finished(1)"} << true;
        QTest::newRow("unchanged values emit nothing")
            << "terminate,terminate,current,current,background,background,name,name"
            << QStringList{"terminate(1)", "current(tekst)", "background", "name(novo)"} << false;
    }

    void signalOrders()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        QFETCH(bool, successful);

        LogCapture capture;
        capture.setQuiet(true);
        Job job("posao");
        JobTrace trace(&job);
        // A number follows its prefix directly: "total5" gives mid(5), "5", and "set5" gives
        // mid(3), also "5". A step that matches no branch is skipped silently, so a new word in a
        // script needs a branch here.
        for (const QString &step : script.split(',')) {
            if (step == "finish")
                job.finish();
            else if (step == "inc")
                job.increment();
            else if (step.startsWith("total"))
                job.setTotal(step.mid(5).toInt());
            else if (step.startsWith("set"))
                job.setCompleted(step.mid(3).toInt());
            else if (step == "error")
                job.setErrorCount(job.errorCount() + 1);
            else if (step == "terminate")
                QVERIFY(QMetaObject::invokeMethod(&job, "setTerminate")); // default argument: true
            else if (step == "current")
                job.setCurrent("tekst");
            else if (step == "background")
                job.setBackground(true);
            else if (step == "name")
                job.setName("novo");
        }
        QCOMPARE(trace.log, expected);
        QCOMPARE(job.isSuccessful(), successful);
    }

    void noArgumentSlotsAreCallable()
    {
        LogCapture capture;
        capture.setQuiet(true);
        Job job("x");
        JobTrace trace(&job);
        QVERIFY(QMetaObject::invokeMethod(&job, "startJob"));
        QVERIFY(QMetaObject::invokeMethod(&job, "endJob", Q_ARG(bool, true)));
        // Has to come before the total is set, which would put a signal in the trace.
        QVERIFY(trace.log.isEmpty());
        // setProperty() returns true only for a declared, writable property; an unknown name would
        // become a dynamic property and return false.
        QVERIFY(job.setProperty("total", 4));
        QCOMPARE(job.property("total").toInt(), 4);
    }

    void releasedJobLivesUntilFinished()
    {
        LogCapture capture;
        capture.setQuiet(true);

        // Released while running: stays until finish, then goes.
        QPointer<Job> running = new Job("radi");
        running->setTotal(2);
        running->releaseWhenFinished();
        // Runs the deletes already posted. Without this the job could still be there merely
        // because no event loop had run yet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(running);
        running->increment();
        running->finish();
        QTRY_VERIFY(!running);

        // Released after finishing: goes at once (later).
        QPointer<Job> done = new Job("gotov");
        done->finish();
        QVERIFY(done->isFinished());
        done->releaseWhenFinished();
        QTRY_VERIFY(!done);

        // Never released: stays.
        QPointer<Job> kept = new Job("ostaje");
        kept->finish();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(kept);
        delete kept.data();
    }

    // Nobody shows it: an operation's job is freed when it ends, also when a
    // thread without an event loop ended it.
    void operationJobIsFreedWhenItEnds()
    {
        LogCapture capture;
        capture.setQuiet(true);
        QPointer<Job> here = Job::create("ovdje");
        here->setTotal(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(here);
        here->finish();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!here);

        QPointer<Job> there;
        QThread *worker = QThread::create([&there] {
            there = Job::create("u niti");
            there->finish();
        });
        worker->start();
        // The worker writes the captured pointer, so it may be read only after wait() has
        // returned; the thread object may be deleted only then, too.
        QVERIFY(worker->wait(10000));
        delete worker;
        QTRY_VERIFY(!there);
    }

    void countersFromAnotherThread()
    {
        LogCapture capture;
        capture.setQuiet(true);
        // Published once the job is constructed but before it counts, so the loop below sees
        // either null or a complete object.
        std::atomic<Job *> job{nullptr};
        QThread *worker = QThread::create([&job] {
            auto *j = new Job("nit");
            job = j;
            j->setTotal(20000);
            for (int i = 0; i < 20000; ++i)
                j->increment();
            j->finish();
        });
        QSignalSpy done(worker, &QThread::finished);
        worker->start();
        // Reads while the worker counts: never a torn or impossible value.
        while (!worker->isFinished()) {
            if (Job *j = job) {
                // One read into a local, so both bounds test the same value.
                const int completed = j->completed();
                QVERIFY(completed >= 0 && completed <= 20000);
            }
        }
        QVERIFY(worker->wait(10000));
        QCOMPARE(job.load()->completed(), 20000);
        QVERIFY(job.load()->isSuccessful());
        // Nobody released this job, so finish() left it in place and the test deletes it, after
        // its worker has ended.
        delete job.load();
        delete worker;
    }
};

// A Q_OBJECT class defined in a .cpp file needs its generated moc code included after it, or the
// test does not link.
QTEST_MAIN(TestJob)
#include "tst_job.moc"
