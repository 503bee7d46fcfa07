/*
 * Declares a progress window that can be driven by direct calls or, through its slots, property
 * and invokable constructors, by Qt's meta-object system.
 */
#pragma once

#include <QWidget>

class Timer;

namespace Ui {
class ProgressForm;
}

// An always-on-top window that follows one operation of jobs and tasks.
class ProgressForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int taskCount READ taskCount WRITE setTaskCount NOTIFY taskCountChanged)

public:
    Q_INVOKABLE explicit ProgressForm(QWidget *parent);
    Q_INVOKABLE ProgressForm();
    ~ProgressForm() override;

    int taskCount() const { return m_taskCount; }

signals:
    void taskCountChanged(int taskCount);

public slots:
    void startMonitor(QString name = QStringLiteral("Progress"), int jobs = 1);
    void startJob(QString name = QStringLiteral("Job"), int tasks = 1);
    void nextTask(QString name = QString());
    void endProgress(QString message = QString(), int error = 0);
    void setTaskCount(int taskCount);

private slots:
    void on_close_clicked();

private:
    void build();

    Ui::ProgressForm *ui;
    Timer *m_hideTimer = nullptr;
    // The count last given to setTaskCount, compared there so that taskCountChanged fires on a
    // real change. How many tasks have started is held by the bar, not here.
    int m_taskCount = 0;
};
