#include "JobCenter.h"

#include "Job.h"
#include "JobForm.h"

#include <QAtomicPointer>
#include <QDebug>
#include <QGuiApplication>

#include "SettingsFile.h"

namespace {
QAtomicPointer<JobCenter> theCenter;
}

JobCenter::JobCenter(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<Job *>("Job*");
}

JobCenter *JobCenter::current()
{
    return theCenter.loadAcquire();
}

void JobCenter::instance()
{
    if (theCenter.loadAcquire())
        return;
    auto *center = new JobCenter;
    theCenter.storeRelease(center);

    bool gui;
    {
        // A file that does not parse is left alone; the default applies.
        SettingsFile settings;
        if (!settings.contains(QStringLiteral("jobcenter/gui")))
            settings.setValue(QStringLiteral("jobcenter/gui"), true);
        gui = settings.value(QStringLiteral("jobcenter/gui"), true).toBool();
    }
    center->m_gui = gui && qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (gui)
        connect(center, &JobCenter::jobCreated, center, &JobCenter::hear, Qt::DirectConnection);
    qDebug() << "JobCenter - kreirana instanca";
}

bool JobCenter::showsJobs()
{
    const JobCenter *center = current();
    return center && center->m_gui;
}

void JobCenter::hear(Job *job)
{
    // Runs in the thread that is making the job, while the job surely
    // exists. A pool thread's job may finish and be freed before this thread
    // gets to it, or while this thread looks at it: the watch on a
    // background job's end is set here, and the look is taken under the
    // job's presence, which a freeing thread waits for and which says when
    // the job is gone. (A pointer that knows when its object is gone does
    // not stop another thread from freeing it between the check and the use.)
    if (!job)
        return;
    if (job->background())
        watchBackground(job);
    const std::shared_ptr<JobPresence> presence = job->presence();
    QMetaObject::invokeMethod(this, [this, presence] {
        const std::lock_guard<std::mutex> lock(presence->lock);
        if (presence->job)
            onJobStarted(presence->job);
    });
}

void JobCenter::onJobStarted(Job *job)
{
    if (!job)
        return;
    if (job->background()) {
        qDebug() << "JobCenter - Job started (background)" << job->name();
        return;
    }
    if (job->isSuccessful()) {
        // Nothing went wrong: a note, not a warning. Its worker (a pool or
        // printer thread) may still be finishing it: it goes once it has.
        qDebug() << job->name() << "Finished, no need for gui";
        job->releaseWhenFinished();
        return;
    }
    qDebug() << "JobCenter - Job started " << job->name();
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    auto *form = new JobForm;
    form->setJob(job);
    form->show();
}

void JobCenter::watchBackground(Job *job)
{
    // Read in the job's own thread as it ends: a released job may be gone by
    // the time a queued call would reach it.
    auto announce = [this, job] {
        const QString error = job->errorCount() == 0 ? QString()
                              : job->lastError().isEmpty() ? tr("neuspjelih koraka: %1").arg(job->errorCount())
                                                           : job->lastError();
        emit backgroundJobFinished(job->name(), error);
    };
    connect(job, &Job::finished, this, announce, Qt::DirectConnection);
}

void JobCenter::onJobFinished(Job *job)
{
    QObject *from = sender();
    if (auto *senderJob = qobject_cast<Job *>(from))
        qDebug() << "JobCenter - orbisan job " << senderJob->name();
    else if (from)
        qDebug() << "JobCenter - Sender is not a job" << from->metaObject()->className();
    else
        qWarning() << "JobCenter - obrisan JOB bez sendera";
    qDebug() << job;
}
