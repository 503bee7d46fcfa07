/*
 * Passes each report on as a signal to a ProgressForm that build() creates and connects. Calls
 * from another thread are thereby queued to the form's thread and arrive in the order they were
 * made. The monitor itself keeps little more than the show flag; the task count is read from the
 * form.
 */
#include "JobMonitor.h"

#include "ProgressForm.h"

#include <QDebug>

JobMonitor::JobMonitor(QObject *parent)
    : Object(parent)
{
    build();
}

JobMonitor::JobMonitor()
    : Object(nullptr)
{
    build();
}

void JobMonitor::build()
{
    // The form has no parent widget, so the monitor's destructor has to free it.
    auto *form = new ProgressForm;
    m_progressForm = form;
    setInterface(QStringLiteral("ProgressForm"), form);
    connect(this, &QObject::objectNameChanged, form, &QWidget::setWindowTitle);
    connect(this, &JobMonitor::guiStartMonitor, form, &ProgressForm::startMonitor);
    connect(this, &JobMonitor::guiStartJob, form, &ProgressForm::startJob);
    connect(this, &JobMonitor::guiNextTask, form, &ProgressForm::nextTask);
    connect(this, &JobMonitor::guiEndMonitor, form, &ProgressForm::endProgress);
    connect(this, &JobMonitor::taskCountChanged, form, &ProgressForm::setTaskCount);
    connect(this, &JobMonitor::guiShow, form, &QWidget::show);
    connect(this, &JobMonitor::guiHide, form, &QWidget::hide);
}

// The window goes with its monitor.
JobMonitor::~JobMonitor()
{
    setInterface(QStringLiteral("ProgressForm"), nullptr);
    // Null when the form has already gone, and deleting null does nothing.
    delete m_progressForm.data();
}

int JobMonitor::taskCount() const
{
    // Asks the form directly, while setTaskCount() only sends a signal: a count set from another
    // thread shows here after the GUI thread has handled it.
    return m_progressForm ? m_progressForm->taskCount() : 0;
}

void JobMonitor::startMonitor(QString name, int jobs)
{
    // Also retitles the window through objectNameChanged, and heads the log lines that follow.
    setObjectName(name);
    qDebug() << objectName() << "Starting " << name << " (" << jobs << " jobs)";
    emit guiStartMonitor(name, jobs);
    // With the flag off the form still receives every report, it just is not brought up.
    if (m_showForm)
        emit guiShow();
}

void JobMonitor::startJob(QString name, int tasks)
{
    qDebug() << objectName() << "Starting joob " << name << tasks << " task(s)";
    emit guiStartJob(name, tasks);
}

void JobMonitor::nextTask(QString name)
{
    if (!name.isEmpty())
        qDebug() << objectName() << "Starting task " << name;
    emit guiNextTask(name);
}

void JobMonitor::endMonitor(QString message, int error)
{
    if (error != 0) {
        if (message.isEmpty())
            qCritical() << objectName() << "kraj operacije:";
        else
            qCritical() << objectName() << "kraj operacije, poruka:" << message;
    } else {
        if (message.isEmpty())
            qInfo() << objectName() << "kraj operacije:";
        else
            qInfo() << objectName() << "kraj operacije, poruka:" << message;
    }
    emit guiEndMonitor(message, error);
}

void JobMonitor::setShowForm(bool showForm)
{
    // Sent before the comparison, so that repeating setShowForm(true) brings back a window that
    // was closed or hidden meanwhile; showFormChanged follows only a real change.
    if (showForm)
        emit guiShow();
    else
        emit guiHide();
    if (m_showForm.exchange(showForm) == showForm)
        return;
    emit showFormChanged(showForm);
}

void JobMonitor::setTaskCount(int taskCount)
{
    emit taskCountChanged(taskCount);
}
