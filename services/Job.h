#pragma once

#include "Object.h"

#include <QMutex>
#include <atomic>
#include <memory>
#include <mutex>

class Job;

// A job as a thread that neither made nor owns it may keep it: the job
// while it exists, null once it is gone. Whoever holds the lock may use the
// job; the job's destructor takes the same lock before anything of the job
// goes, so a worker that frees its job waits for that use to end. (A
// standard mutex: thread checkers see through it, as they do not through
// Qt's own outside Qt's code.)
struct JobPresence {
    std::mutex lock;
    Job *job = nullptr;
};

// The progress of one long operation: a title, a number of steps, the steps
// done, the failed steps, the last failure (lastError) and a cancel request.
// The working thread writes the counters while the GUI thread reads them,
// so the counters are atomic.
class Job : public Object
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString current READ current WRITE setCurrent NOTIFY curentChanged)
    Q_PROPERTY(int total READ total WRITE setTotal NOTIFY totalChanged)
    Q_PROPERTY(int completed READ completed WRITE setCompleted NOTIFY completedChanged)
    Q_PROPERTY(int errorCount READ errorCount WRITE setErrorCount NOTIFY errorCountChanged)
    Q_PROPERTY(bool terminate READ terminate WRITE setTerminate NOTIFY terminateChanged)
    Q_PROPERTY(bool background READ background WRITE setBackground NOTIFY backgroundChanged)

public:
    // Work the user started (shown in a job window) or work the program does
    // on its own (synchronisation, update check): a background job gets no
    // window, and its failure is shown in the status area instead.
    enum Kind { Shown, Background };

    explicit Job(const QString &name, QObject *parent = nullptr);
    // The kind is known before the job centre hears of the job.
    Job(const QString &name, Kind kind, QObject *parent = nullptr);
    ~Job() override;

    // A job for an operation that reports on it and then lets go of it: it
    // is freed once it has finished, unless a job window shows it (the
    // window owns it then).
    static Job *create(const QString &name, Kind kind = Shown);

    QString name() const;
    QString current() const;
    int total() const { return m_total.load(); }
    int completed() const { return m_completed.load(); }
    int errorCount() const { return m_errorCount.load(); }
    bool terminate() const { return m_terminate.load(); }
    bool background() const { return m_background.load(); }
    void setBackground(bool background);

    void increment();
    bool isSuccessful() const;

    // For whoever looks at the job later from another thread (the job
    // centre's queued look at a new job).
    std::shared_ptr<JobPresence> presence() const { return m_presence; }

    // True once finish() has run.
    bool isFinished() const;
    // The owner lets go of the job: it is deleted later as soon as it has
    // finished (at once when it already has), never while its worker runs.
    void releaseWhenFinished();

signals:
    void nameChanged(QString name);
    void totalChanged(int total);
    void completedChanged(int completed);
    void terminateChanged(bool cancelRequest);
    void errorCountChanged(int errorCount);
    void curentChanged(QString current);
    void started();
    void finished(bool success);
    void backgroundChanged();

public slots:
    void setCurrent(QString newCurrent);
    void setName(QString name);
    void setTotal(int total);
    void startJob(bool notify = false);
    void endJob(bool notify = false);
    void setCompleted(int completed);
    void setTerminate(bool cancelRequest = true);
    void setErrorCount(int errorCount);
    void finish();

private:
    const std::shared_ptr<JobPresence> m_presence = std::make_shared<JobPresence>();
    mutable QMutex m_mutex;
    QString m_name = QLatin1String("");
    QString m_current;
    std::atomic<int> m_total{0};
    std::atomic<int> m_completed{0};
    std::atomic<int> m_errorCount{0};
    std::atomic<bool> m_terminate{false};
    std::atomic<bool> m_background{false};
    bool m_finished = false;
    bool m_releaseOnFinish = false;
};

Q_DECLARE_METATYPE(Job *)
