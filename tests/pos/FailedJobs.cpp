/*
 * Collects the failures of jobs created after construction: each new job's finished signal is
 * hooked, and a failed one adds a line to a mutex-guarded list.
 */
#include "FailedJobs.h"

#include "Job.h"
#include "JobCenter.h"

#include <QMutexLocker>
#include <QSettings>

FailedJobs::FailedJobs()
{
    // The temporary QSettings writes its value out when destroyed, at the end of this statement,
    // so the file is ready before the job centre is made.
    QSettings(QStringLiteral("./data/settings.ini"), QSettings::IniFormat).setValue("jobcenter/gui", false);
    JobCenter::instance();
    // Jobs finish on the pool's threads too: the record is taken there.
    connect(
        JobCenter::current(), &JobCenter::jobCreated, this,
        [this](Job *job) {
            connect(
                job, &Job::finished, job,
                [this, job](bool success) {
                    if (success)
                        return;
                    QMutexLocker locker(&m_lock);
                    m_failed << job->name() + QStringLiteral(": ") + job->lastError();
                },
                Qt::DirectConnection);
        },
        Qt::DirectConnection);
}

QStringList FailedJobs::all() const
{
    QMutexLocker locker(&m_lock);
    return m_failed;
}

void FailedJobs::clear()
{
    QMutexLocker locker(&m_lock);
    m_failed.clear();
}
