#pragma once

#include <QObject>

class Job;

// Hears of every new job and, in a GUI application with "jobcenter/gui"
// on, gives it a progress row of its own that owns it from then on. Jobs the
// program runs on its own (background jobs) get no row; how they ended is
// announced for the status area.
class JobCenter : public QObject
{
    Q_OBJECT

public:
    // Creates the process-wide centre (once) and reads its setting.
    static void instance();
    // The process-wide centre, or null before instance() ran.
    static JobCenter *current();
    // Whether a new job gets a progress row that owns it: a centre exists,
    // "jobcenter/gui" is on and the application has a GUI.
    static bool showsJobs();

signals:
    void jobCreated(Job *job);
    // A background job ended: error is empty on success, otherwise its last
    // failure. Emitted from the job's thread.
    void backgroundJobFinished(QString name, QString error);

public slots:
    void onJobFinished(Job *job);
    void onJobStarted(Job *job);

private:
    explicit JobCenter(QObject *parent = nullptr);
    // A new job, heard of in the thread that makes it.
    void hear(Job *job);
    // Background jobs get no row: their end is announced instead. Watched
    // from the job's making, before anything can finish it.
    void watchBackground(Job *job);

    bool m_gui = false;
};
