#pragma once

#include "Object.h"

#include <QPointer>

#include <atomic>

class ProgressForm;

// Reports an operation of jobs and tasks to the log and, through signals,
// to a progress window in the GUI thread. Its slots may be called from any
// thread; it must be constructed in the GUI thread.
class JobMonitor : public Object
{
    Q_OBJECT
    Q_PROPERTY(bool showForm READ showForm WRITE setShowForm NOTIFY showFormChanged)
    Q_PROPERTY(int taskCount READ taskCount WRITE setTaskCount NOTIFY taskCountChanged)

public:
    Q_INVOKABLE explicit JobMonitor(QObject *parent);
    Q_INVOKABLE JobMonitor();
    ~JobMonitor() override;

    bool showForm() const { return m_showForm.load(); }
    int taskCount() const;
    ProgressForm *progressForm() const { return m_progressForm; }

signals:
    void guiStartMonitor(QString name = QStringLiteral("Progress"), int jobs = 1);
    void guiStartJob(QString name = QStringLiteral("Job"), int tasks = 1);
    void guiNextTask(QString name = QString());
    void guiEndMonitor(QString message = QString(), int error = 0);
    void guiShow();
    void guiHide();
    void showFormChanged(bool showForm);
    void taskCountChanged(int taskCount);

public slots:
    void startMonitor(QString name = QStringLiteral("Progress"), int jobs = 1);
    void startJob(QString name = QStringLiteral("Job"), int tasks = 1);
    void nextTask(QString name = QString());
    void endMonitor(QString message = QString(), int error = 0);
    void setShowForm(bool showForm);
    void setTaskCount(int taskCount);

private:
    void build();

    QPointer<ProgressForm> m_progressForm;
    std::atomic<bool> m_showForm{true};
};
