/*
 * Drives a JobMonitor through whole operations and checks what its progress form, log messages and
 * signals show. Each test builds its own monitor, takes the form from it and finds the widgets by
 * object name. Calls run from startMonitor() through startJob() and nextTask() to endMonitor(),
 * with bars, labels and visibility read in between. The last test makes the calls from a second
 * thread and lets the event loop deliver them.
 */
#include "JobMonitor.h"
#include "LogCapture.h"
#include "ProgressForm.h"

#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QThread>
#include <QToolButton>
#include <QtTest>

namespace {

// Searches the form's children at any depth. The result is null when name or type does not match
// and the tests use it unchecked, so the names here must follow those set in the form.
template<typename T>
T *part(QWidget *form, const char *name)
{
    return form->findChild<T *>(name);
}

} // namespace

class TestJobMonitor : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and cleanup() after it, so a message found in
    // one test cannot stem from an earlier one.
    void init() { m_capture.reset(new LogCapture); m_capture->setQuiet(true); }
    void cleanup() { m_capture.reset(); }

    void jobsAndTasksOnTheBars()
    {
        JobMonitor monitor;
        ProgressForm *form = monitor.progressForm();
        QCOMPARE(monitor.as("ProgressForm"), static_cast<QObject *>(form));
        QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(form->isHidden());
        auto *total = part<QProgressBar>(form, "total");
        auto *current = part<QProgressBar>(form, "current");

        monitor.startMonitor("Jedan", 1);
        QVERIFY(form->isVisible());
        QCOMPARE(form->windowTitle(), QString("Jedan"));
        QCOMPARE(monitor.objectName(), QString("Jedan"));
        QCOMPARE(total->maximum(), 0); // busy
        QVERIFY(m_capture->contains(QtDebugMsg, "\"Jedan\" Starting  \"Jedan\"  ( 1  jobs)"));

        monitor.startMonitor("Sinhronizacija", 3);
        QCOMPARE(total->maximum(), 3);
        QCOMPARE(total->value(), 0);
        QCOMPARE(part<QLabel>(form, "name")->text(), QString("Sinhronizacija"));
        monitor.startJob("Artikli", 1);
        // The total bar counts started jobs: with 3 jobs it goes 1, 2, 3 and is full when the last
        // job starts, not when it ends.
        QCOMPARE(total->value(), 1);
        QCOMPARE(part<QLabel>(form, "totalLabel")->text(), QString("Artikli"));
        QCOMPARE(current->maximum(), 0); // one task: busy
        monitor.nextTask("prvi");
        QCOMPARE(current->maximum(), 0);
        QCOMPARE(part<QLabel>(form, "currentLabel")->text(), QString("prvi"));

        // Attached after the first job, so it sees just the change from 1 task to 4.
        QSignalSpy countSpy(form, &ProgressForm::taskCountChanged);
        monitor.startJob("Kupci", 4);
        QCOMPARE(total->value(), 2);
        QCOMPARE(current->maximum(), 4);
        QCOMPARE(current->value(), 0);
        QCOMPARE(monitor.taskCount(), 4);
        QCOMPARE(countSpy.count(), 1);
        monitor.nextTask();
        monitor.nextTask("treci");
        // startJob() put the bar at 0 and each nextTask() moved it by one, giving 2 of 4.
        QCOMPARE(current->value(), 2);
        monitor.startJob("Dokumenti", 4);
        QCOMPARE(countSpy.count(), 1); // unchanged count: no signal
        QCOMPARE(total->value(), 3);
    }

    void endWithoutErrorHidesAfterASecond()
    {
        JobMonitor monitor;
        ProgressForm *form = monitor.progressForm();
        monitor.startMonitor("Posao", 2);
        monitor.endMonitor();
        QVERIFY(m_capture->contains(QtInfoMsg, "\"Posao\" kraj operacije:"));
        // Checked before the event loop runs again: hiding has to be delayed, not done inside
        // endMonitor(). The QTRY macro below then runs the loop until the form hides.
        QVERIFY(form->isVisible());
        QVERIFY(part<QWidget>(form, "summary")->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(form->isHidden(), 5000);
    }

    void endWithErrorWaitsForTheUser()
    {
        JobMonitor monitor;
        ProgressForm *form = monitor.progressForm();
        monitor.startMonitor("Posao", 2);
        monitor.endMonitor("Nije uspjelo", 1);
        QVERIFY(m_capture->contains(QtCriticalMsg, "\"Posao\" kraj operacije, poruka: \"Nije uspjelo\""));
        // isHidden() reports the widget's own hidden state, so the answer does not depend on
        // whether the form around it is on screen.
        QVERIFY(!part<QWidget>(form, "summary")->isHidden());
        QCOMPARE(part<QLabel>(form, "message")->text(), QString("Nije uspjelo"));
        QVERIFY(part<QProgressBar>(form, "total")->isHidden());
        auto *close = part<QToolButton>(form, "close");
        // click() does nothing on a disabled button, so this must hold before the click below can
        // mean anything.
        QVERIFY(close->isEnabled());
        QVERIFY(form->isVisible());
        close->click();
        QVERIFY(form->isHidden());

        // A new operation starts clean.
        monitor.startMonitor("Opet", 2);
        QVERIFY(part<QWidget>(form, "summary")->isHidden());
        QVERIFY(!close->isEnabled());
    }

    void showFormSetting()
    {
        JobMonitor monitor;
        ProgressForm *form = monitor.progressForm();
        monitor.startMonitor("A", 2);
        QVERIFY(form->isVisible());
        QSignalSpy changed(&monitor, &JobMonitor::showFormChanged);
        QSignalSpy hides(&monitor, &JobMonitor::guiHide);
        monitor.setShowForm(false);
        QVERIFY(form->isHidden());
        monitor.setShowForm(false);
        QCOMPARE(changed.count(), 1);
        // The repeated setShowForm(false) emits guiHide again but not showFormChanged, which needs
        // a real change of value.
        QCOMPARE(hides.count(), 2);
        monitor.startMonitor("B", 2);
        QVERIFY(form->isHidden());
    }

    void callsFromAWorkerArriveInOrder()
    {
        JobMonitor monitor;
        ProgressForm *form = monitor.progressForm();
        QThread *worker = QThread::create([&monitor] {
            monitor.startMonitor("Nit", 3);
            for (int i = 0; i < 3; ++i) {
                monitor.startJob(QString("posao %1").arg(i), 2);
                monitor.nextTask("korak");
            }
        });
        worker->start();
        // The main thread is blocked here, so a monitor call that waited for it would hold up the
        // worker until this times out. The form catches up once QTRY_COMPARE runs the event loop.
        QVERIFY(worker->wait(10000));
        // Allowed because wait() confirmed the end of the thread; destroying a running QThread
        // aborts the program.
        delete worker;
        QTRY_COMPARE(part<QProgressBar>(form, "total")->value(), 3);
        // The loop counts from 0, so the third job is "posao 2", and its single nextTask() leaves
        // the current bar at 1.
        QCOMPARE(part<QLabel>(form, "totalLabel")->text(), QString("posao 2"));
        QCOMPARE(part<QProgressBar>(form, "current")->value(), 1);
        QVERIFY(form->isVisible());
    }

private:
    QScopedPointer<LogCapture> m_capture;
};

QTEST_MAIN(TestJobMonitor)
#include "tst_jobmonitor.moc"
