#include "JobCenter.h"

#include "Job.h"
#include "JobForm.h"

#include <QAtomicPointer>
#include <QDebug>
#include <QGuiApplication>
#include <QSettings>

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
        QSettings settings(QStringLiteral("./data/settings.ini"), QSettings::IniFormat);
        if (!settings.contains(QStringLiteral("jobcenter/gui")))
            settings.setValue(QStringLiteral("jobcenter/gui"), true);
        gui = settings.value(QStringLiteral("jobcenter/gui")).toBool();
    }
    if (gui)
        connect(center, &JobCenter::jobCreated, center, &JobCenter::onJobStarted);
    qDebug() << "JobCenter - kreirana instanca";
}

void JobCenter::onJobStarted(Job *job)
{
    if (!job)
        return;
    if (job->isSuccessful()) {
        qWarning() << job->name() << "Finished, no need for gui";
        job->deleteLater();
        return;
    }
    qDebug() << "JobCenter - Job started " << job->name();
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    auto *form = new JobForm;
    form->setJob(job);
    form->show();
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
