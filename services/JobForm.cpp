/*
 * Mirrors one job in a small window: the job's signals drive the labels, the bar and the error
 * list, and the stop button sends a cancel request back. A worker thread's signals reach the form
 * queued in the GUI thread, so the widgets are touched only there. setJob() comes once, after
 * construction. Closing the form deletes it, and its destructor then lets go of the job.
 */
#include "JobForm.h"
#include "ui_JobForm.h"

#include "Job.h"
#include "ScreenFit.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QTimer>

JobForm::JobForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::JobForm)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // A row comes up while the cashier types or scans: the keyboard stays
    // where it was.
    setAttribute(Qt::WA_ShowWithoutActivating);
    ui->progress->setTextVisible(true);
    ui->errorIcon->setPixmap(QIcon(QStringLiteral(":/RES/Error.png")).pixmap(16, 16));
    hideDetails();
}

JobForm::~JobForm()
{
    // The row owns its job, but a job still being worked on must outlive
    // the row: it goes once its worker has finished it.
    if (m_job)
        m_job->releaseWhenFinished();
    delete ui;
}

void JobForm::setJob(Job *job)
{
    // One form follows one job for life: a second job's signals would mix with the first one's.
    if (!job || m_job)
        return;
    m_job = job;
    // Connected before the values are read below: a step the worker makes in between arrives by
    // signal instead of being lost.
    connect(job, &Job::finished, this, &JobForm::onJobFinished);
    connect(job, &Job::nameChanged, ui->name, &QLabel::setText);
    connect(job, &Job::totalChanged, this, &JobForm::setTotal);
    connect(job, &Job::completedChanged, this, &JobForm::setCompleted);
    connect(job, &Job::errorCountChanged, this, &JobForm::setErrorCount);
    connect(job, &Object::lastErrorChanged, this, &JobForm::setLastError);
    // onJobFinished() later reads the disabled button as "a stop was requested".
    connect(job, &Job::terminateChanged, ui->terminate, &QWidget::setDisabled);
    connect(ui->terminate, &QToolButton::clicked, this, &JobForm::onTerminateClicked);

    const QString name = job->name();
    setWindowTitle(name);
    setErrorCount(job->errorCount());
    // The total goes first, because QProgressBar ignores a value beyond its maximum: with 250
    // steps, 120 done would not fit a bar that still ends at 100.
    setTotal(job->total());
    setCompleted(job->completed());
    ui->name->setText(name);
    ui->terminate->setDisabled(job->terminate());
    setLastError(job->lastError());

    // Such a job may have sent finished() before the connection existed, so the form closes by
    // timer instead of waiting for it.
    if (job->isSuccessful())
        delayedClose(1000);
}

void JobForm::onTerminateClicked()
{
    // During the work this only asks for a stop; the form closes once the job reports its end.
    // After a failure the same button simply closes the form.
    if (m_job)
        m_job->setTerminate(true);
    if (jobFinished)
        close();
}

void JobForm::onJobFinished(bool success)
{
    jobFinished = true;
    // A failed job that nobody stopped keeps its window, so that the errors can be read.
    if (success || !ui->terminate->isEnabled())
        close();
}

void JobForm::showProgressText()
{
    // Read back from the bar, not from the caller's argument, so text and bar agree even when the
    // bar refused a value.
    ui->textProgress->setText(QString::number(ui->progress->value()) + '/' + QString::number(ui->progress->maximum()));
}

void JobForm::setTotal(int total)
{
    ui->progress->setMaximum(total);
    showProgressText();
}

void JobForm::setCompleted(int completed)
{
    ui->progress->setValue(completed);
    showProgressText();
}

void JobForm::setErrorCount(int error)
{
    // A single error is already readable in the last-error label; the list is offered from the
    // second on.
    ui->details->setVisible(error >= 2);
    if (error == 0) {
        ui->errorIcon->hide();
        ui->errorCount->clear();
        return;
    }
    ui->errorCount->setText(QString::number(error));
    ui->errorIcon->show();
}

void JobForm::setLastError(QString text)
{
    // The empty lastError that setJob() may pass clears the label but adds no blank first line to
    // an empty list.
    ui->lastError->setText(text);
    // Error texts come from peers and devices: shown as plain text.
    if (!(text.isEmpty() && ui->errors->document()->isEmpty()))
        ui->errors->appendPlainText(text);
    // With the width pinned, adjustSize() can change only the height, so a long error text does
    // not widen the window.
    setMinimumWidth(width());
    setMaximumWidth(width());
    adjustSize();
    keepOnScreen();
}

void JobForm::showDetails()
{
    ui->errors->show();
    // Equal minimum and maximum force the new height; both limits are then loosened again. A form
    // of 120 with a list of 150 and spacing 6 becomes 276 high.
    const int maxHeight = maximumHeight();
    const int height = this->height() + ui->errors->height() + layout()->spacing();
    setMinimumHeight(height);
    setMaximumHeight(height);
    resize(width(), height);
    setMinimumHeight(0);
    setMaximumHeight(maxHeight);
    keepOnScreen();
}

void JobForm::hideDetails()
{
    ui->errors->hide();
    const int maxHeight = maximumHeight();
    const QMargins margins = layout()->contentsMargins();
    // Four rows have three gaps between them: heights 20+16+16+16, spacing 6 and margins 9+9 give
    // 68+18+18 = 104.
    const int height = ui->progress->height() + ui->name->height() + ui->lastError->height()
        + ui->errorIcon->height() + 3 * layout()->spacing() + margins.top() + margins.bottom();
    setMinimumHeight(height);
    setMaximumHeight(height);
    resize(width(), height);
    setMinimumHeight(0);
    setMaximumHeight(maxHeight);
}

void JobForm::on_details_clicked()
{
    // isHidden() tells the list's own state, even while the whole form is not on screen.
    if (!ui->errors->isHidden())
        hideDetails();
    else
        showDetails();
}

void JobForm::delayedClose(int ms)
{
    auto *timer = new QTimer(this);
    timer->setInterval(ms);
    connect(timer, &QTimer::timeout, this, &QWidget::close);
    timer->start();
}

void JobForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    keepOnScreen();
}

void JobForm::keepOnScreen()
{
    // Only a window that shows has a place: one not shown yet is placed
    // when it shows.
    if (isWindow() && isVisible())
        ScreenFit::fit(this);
}

void JobForm::keyPressEvent(QKeyEvent *event)
{
    // Closing by key does not cancel the job: its worker goes on, and the job is freed after it
    // finishes.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        close();
        return;
    }
    event->ignore();
}
