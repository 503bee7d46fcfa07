/*
 * Shows the progress of one operation on two bars, one for jobs and one for the tasks of the
 * current job. The calls come in the order startMonitor, startJob for a job, nextTask for its
 * tasks, and endProgress at the end. The bars' own values serve as the counters. An end without
 * error hides the window after one second; an end with an error keeps it open and enables the
 * close button.
 */
#include "ProgressForm.h"
#include "ui_ProgressForm.h"

#include "Timer.h"

ProgressForm::ProgressForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ProgressForm)
{
    build();
}

ProgressForm::ProgressForm()
    : QWidget(nullptr)
    , ui(new Ui::ProgressForm)
{
    build();
}

void ProgressForm::build()
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    m_hideTimer = new Timer(this);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(1000);
    connect(m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

ProgressForm::~ProgressForm()
{
    delete ui;
}

void ProgressForm::startMonitor(QString name, int jobs)
{
    ui->total->setVisible(true);
    ui->current->setVisible(true);
    ui->summary->setVisible(false);
    ui->name->setText(name);
    ui->total->setValue(0);
    // A single job has no fraction to show: a maximum of 0, with the minimum also 0, makes the bar
    // a busy indicator.
    ui->total->setMaximum(jobs == 1 ? 0 : jobs);
    ui->current->setValue(0);
    ui->current->setMaximum(0);
    ui->close->setEnabled(false);
    ui->message->clear();
}

void ProgressForm::startJob(QString name, int tasks)
{
    ui->totalLabel->setText(name);
    ui->total->setValue(ui->total->value() + 1);
    ui->currentLabel->clear();
    setTaskCount(tasks);
}

void ProgressForm::setTaskCount(int taskCount)
{
    if (taskCount == 1) {
        ui->current->setMaximum(0);
        ui->current->setValue(-1);
    } else {
        ui->current->setMaximum(taskCount);
        ui->current->setValue(0);
    }
    // The bar is reset above even for an unchanged count, since the next job may have as many
    // tasks as the last; the signal alone is held back.
    if (taskCount == m_taskCount)
        return;
    m_taskCount = taskCount;
    emit taskCountChanged(taskCount);
}

void ProgressForm::nextTask(QString name)
{
    ui->currentLabel->setText(name);
    ui->current->setValue(ui->current->value() + 1);
}

void ProgressForm::endProgress(QString message, int error)
{
    ui->total->setVisible(false);
    ui->current->setVisible(false);
    ui->message->setText(message);
    if (error != 0) {
        ui->summary->setVisible(true);
        ui->close->setEnabled(true);
        return;
    }
    m_hideTimer->start();
}

void ProgressForm::on_close_clicked()
{
    close();
}
