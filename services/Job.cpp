#include "Job.h"

#include "JobCenter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>

Job::Job(const QString &name, QObject *parent)
    : Job(name, Shown, parent)
{
}

Job::Job(const QString &name, Kind kind, QObject *parent)
    : Object(parent)
    , m_background(kind == Background)
{
    qRegisterMetaType<Job *>("Job*");
    m_presence->job = this;
    // A job lives in the application's thread, so that whoever lets go of
    // it (its window, the job centre, its end) frees it there, even when a
    // pool thread without an event loop created it.
    QCoreApplication *app = QCoreApplication::instance();
    if (!parent && app && thread() != app->thread())
        moveToThread(app->thread());
    setName(name);
    // A failure the job logs itself names the job as its source.
    setObjectName(name);
    if (JobCenter *center = JobCenter::current())
        emit center->jobCreated(this);
    qDebug() << name << " ~ JOB Started/created";
    emit started();
}

Job *Job::create(const QString &name, Kind kind)
{
    auto *job = new Job(name, kind);
    if (!JobCenter::showsJobs() || kind == Background)
        job->releaseWhenFinished();
    return job;
}

Job::~Job()
{
    // Another thread that is looking at the job ends first, and then finds
    // it gone: nothing of the job has been freed yet at this point.
    {
        const std::lock_guard<std::mutex> lock(m_presence->lock);
        m_presence->job = nullptr;
    }
    qDebug() << name() << " ~ JOB Finished/deleted ";
}

QString Job::name() const
{
    QMutexLocker lock(&m_mutex);
    return m_name;
}

QString Job::current() const
{
    QMutexLocker lock(&m_mutex);
    return m_current;
}

void Job::setName(QString name)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_name == name)
            return;
        m_name = name;
    }
    emit nameChanged(name);
}

void Job::setCurrent(QString newCurrent)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_current == newCurrent)
            return;
        m_current = newCurrent;
    }
    emit curentChanged(newCurrent);
}

void Job::setTotal(int total)
{
    if (m_completed.exchange(0) != 0)
        emit completedChanged(0);
    if (m_total.exchange(total) != total)
        emit totalChanged(total);
}

void Job::setCompleted(int completed)
{
    if (m_completed.exchange(completed) == completed)
        return;
    emit completedChanged(completed);
}

void Job::increment()
{
    emit completedChanged(++m_completed);
}

void Job::setErrorCount(int errorCount)
{
    if (m_errorCount.exchange(errorCount) == errorCount)
        return;
    emit errorCountChanged(errorCount);
}

void Job::setTerminate(bool cancelRequest)
{
    if (m_terminate.exchange(cancelRequest) == cancelRequest)
        return;
    emit terminateChanged(cancelRequest);
}

void Job::setBackground(bool background)
{
    if (m_background.exchange(background) == background)
        return;
    emit backgroundChanged();
}

void Job::startJob(bool notify)
{
    Q_UNUSED(notify)
}

void Job::endJob(bool notify)
{
    Q_UNUSED(notify)
}

bool Job::isSuccessful() const
{
    const int total = m_total.load();
    return total != 0 && m_completed.load() == total && m_errorCount.load() == 0;
}

void Job::finish()
{
    if (m_total.load() == 0)
        setTotal(1);
    const int total = m_total.load();
    if (m_completed.exchange(total) != total)
        emit completedChanged(total);
    emit finished(m_errorCount.load() == 0);

    // The deletion is asked for under the lock: an owner in another thread
    // that lets go at this moment waits, and whichever of the two asks last
    // no longer finds the job gone under its feet.
    QMutexLocker lock(&m_mutex);
    m_finished = true;
    if (m_releaseOnFinish)
        deleteLater();
}

bool Job::isFinished() const
{
    QMutexLocker lock(&m_mutex);
    return m_finished;
}

void Job::releaseWhenFinished()
{
    QMutexLocker lock(&m_mutex);
    m_releaseOnFinish = true;
    if (m_finished)
        deleteLater();
}
