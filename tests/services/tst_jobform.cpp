/*
 * Drives a JobForm through the Job bound to it and checks what its child widgets show, when it
 * closes and what becomes of the job. Closing deletes the form; the job goes too, but not before
 * it is finished. Tests therefore end by bringing both to that point and watching the guarded
 * pointers go null.
 */
#include "Job.h"
#include "JobForm.h"
#include "LogCapture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

namespace {

// Searches the whole widget tree by object name and type. A miss gives null, which the tests
// dereference unchecked, so the names used here must match those in the form.
template<typename T>
T *part(QWidget *form, const char *name)
{
    return form->findChild<T *>(name);
}

// The raw job pointer may be used only while jobGuard is not null; the form deletes itself on
// closing, hence its QPointer.
struct Bound {
    Job *job;
    QPointer<JobForm> form;
    QPointer<Job> jobGuard;
};

// Binds before showing. Nothing here frees the pair: a test has to finish the job and get the form
// closed.
Bound bind(const QString &name)
{
    Bound b;
    b.job = new Job(name);
    b.jobGuard = b.job;
    b.form = new JobForm;
    b.form->setJob(b.job);
    b.form->show();
    return b;
}

} // namespace

class TestJobForm : public QObject
{
    Q_OBJECT

private slots:
    // cleanup() runs after each test function and drops the old capture first; reset() alone would
    // build the new one while the old still existed.
    void init() { m_capture.reset(new LogCapture); m_capture->setQuiet(true); }
    void cleanup() { m_capture.reset(); }

    void progressAndCounts()
    {
        Bound b = bind("Uvoz");
        QCOMPARE(b.form->windowTitle(), QString("Uvoz"));
        QCOMPARE(part<QLabel>(b.form, "name")->text(), QString("Uvoz"));
        QVERIFY(b.form->testAttribute(Qt::WA_DeleteOnClose));
        b.job->setTotal(10);
        b.job->setCompleted(3);
        QCOMPARE(part<QLabel>(b.form, "textProgress")->text(), QString("3/10"));
        QCOMPARE(part<QProgressBar>(b.form, "progress")->text(), QString("30%"));
        b.job->setCompleted(12); // outside the bar: it keeps its value
        QCOMPARE(part<QLabel>(b.form, "textProgress")->text(), QString("3/10"));

        auto *icon = part<QLabel>(b.form, "errorIcon");
        auto *count = part<QLabel>(b.form, "errorCount");
        auto *details = part<QToolButton>(b.form, "details");
        QVERIFY(icon->isHidden());
        QVERIFY(details->isHidden());
        b.job->setErrorCount(1);
        QVERIFY(!icon->isHidden());
        QCOMPARE(count->text(), QString("1"));
        QVERIFY(details->isHidden());
        // The details button needs a second error: at 1 only the icon and the count show, at 2 the
        // button joins them, at 0 all are gone.
        b.job->setErrorCount(2);
        QVERIFY(!details->isHidden());
        b.job->setErrorCount(0);
        QVERIFY(icon->isHidden());
        QVERIFY(count->text().isEmpty());
        QVERIFY(details->isHidden());
        b.job->finish();
        QTRY_VERIFY(!b.form); // a good end closes the row
        QTRY_VERIFY(!b.jobGuard);
    }

    void errorsArePlainTextAndDetailsToggle()
    {
        Bound b = bind("Fiskalizacija");
        auto *errors = part<QPlainTextEdit>(b.form, "errors");
        QVERIFY(errors->isHidden());
        QVERIFY(errors->toPlainText().isEmpty()); // binding with an empty error adds nothing
        const int width = b.form->width();
        // Equal minimum and maximum mean a fixed width, so longer content can only add height.
        QCOMPARE(b.form->minimumWidth(), width);
        QCOMPARE(b.form->maximumWidth(), width);

        b.job->setLastError("<img src=x>odbijeno</img>");
        b.job->setErrorCount(1);
        b.job->setLastError("drugi put");
        b.job->setErrorCount(2);
        QCOMPARE(part<QLabel>(b.form, "lastError")->text(), QString("drugi put"));
        QCOMPARE(part<QLabel>(b.form, "lastError")->textFormat(), Qt::PlainText);
        // The label holds the latest error only, while the list keeps both in order, with the tags
        // as literal text.
        QCOMPARE(errors->toPlainText(), QString("<img src=x>odbijeno</img>\ndrugi put"));

        part<QToolButton>(b.form, "details")->click();
        QVERIFY(!errors->isHidden());
        part<QToolButton>(b.form, "details")->click();
        QVERIFY(errors->isHidden());
        // The row owns its job: once finished and closed, both go.
        b.job->finish();
        b.form->close();
        QTRY_VERIFY(!b.form);
        QTRY_VERIFY(!b.jobGuard);
    }

    void failedJobStaysTerminateCloses()
    {
        Bound b = bind("Push");
        b.job->setTotal(2);
        b.job->setErrorCount(1);
        b.job->finish();
        // A close that was merely queued would happen here, so the form still standing afterwards
        // has stayed open on failure.
        QCoreApplication::processEvents();
        QVERIFY(b.form);
        QVERIFY(b.form->isVisible());
        // The stop button on a finished job closes the row at once.
        part<QToolButton>(b.form, "terminate")->click();
        QTRY_VERIFY(!b.form);
        QTRY_VERIFY(!b.jobGuard);
    }

    // A stop request made while the job runs only sets its terminate flag and disables the button.
    // It also changes the end: the form closes on finish() even with an error, where it would
    // otherwise stay.
    void stopRequestThenFailureCloses()
    {
        Bound b = bind("Pull");
        b.job->setTotal(3);
        auto *terminate = part<QToolButton>(b.form, "terminate");
        terminate->click();
        QVERIFY(b.job->terminate());
        QVERIFY(!terminate->isEnabled());
        QVERIFY(b.form);
        b.job->setErrorCount(1);
        b.job->finish();
        QTRY_VERIFY(!b.form);
    }

    // The job has finished before it is bound, so the form gets no signal about its end and must
    // go by the state it finds.
    void alreadySuccessfulClosesAfterOneSecond()
    {
        auto *job = new Job("Gotov");
        job->finish();
        QPointer<Job> guard = job;
        QPointer<JobForm> form = new JobForm;
        form->setJob(job);
        form->show();
        QVERIFY(form);
        QTRY_VERIFY_WITH_TIMEOUT(!form, 5000);
        QTRY_VERIFY(!guard);
    }

    // A window the window manager put low on the screen grows with its
    // errors (a wrapped last error, the list of them): it stays inside the
    // work area of its screen, as on a 1366×768 till.
    void growsInsideTheScreen()
    {
        Bound b = bind("PosSync: Sinhronizacija dokumenta račun");
        QVERIFY(b.form->screen());
        const QRect area = b.form->screen()->availableGeometry();
        // Leaves almost no room below: with a work area ending at row 767 and a frame 150 high, y
        // is 607 and the window ends at row 756.
        b.form->move(area.left() + 20, area.bottom() - b.form->frameGeometry().height() - 10);
        QVERIFY(area.contains(b.form->frameGeometry()));
        // Two errors, because the details button clicked below stays hidden with one.
        b.job->setErrorCount(2);
        b.job->setLastError(QString("Server nije dostupan, provjerite mrežu. ").repeated(12));
        const auto inside = [&] {
            const QRect frame = b.form->frameGeometry();
            return QString("window %1,%2 %3x%4 in %5x%6")
                .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                .arg(area.width()).arg(area.height());
        };
        // No events are processed since the error was set, so the form must have moved up within
        // that call.
        QVERIFY2(area.contains(b.form->frameGeometry()), qPrintable(inside()));
        part<QToolButton>(b.form, "details")->click();
        QVERIFY(!part<QPlainTextEdit>(b.form, "errors")->isHidden());
        QVERIFY2(area.contains(b.form->frameGeometry()), qPrintable(inside()));
        b.form->close();
        // Closed while running, the job waits for its end, then goes.
        b.job->finish();
        QTRY_VERIFY(!b.jobGuard);
    }

    // The form reacts to Escape as to a close, which must not take a running job along.
    void escapeClosesOtherKeysIgnored()
    {
        Bound b = bind("Tipke");
        QTest::keyClick(b.form.data(), Qt::Key_A);
        QVERIFY(b.form);
        QTest::keyClick(b.form.data(), Qt::Key_Escape);
        QTRY_VERIFY(!b.form);
        // Closed while running: the job stays until it is finished.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(b.jobGuard);
        b.job->finish();
        QTRY_VERIFY(!b.jobGuard);
    }

private:
    QScopedPointer<LogCapture> m_capture;
};

QTEST_MAIN(TestJobForm)
#include "tst_jobform.moc"
