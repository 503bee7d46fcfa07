#pragma once

#include <QObject>

class Job;

// Hears of every new job and, in a GUI application with "jobcenter/gui"
// on, gives it a progress row of its own that owns it from then on.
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

public slots:
    void onJobFinished(Job *job);
    void onJobStarted(Job *job);

private:
    explicit JobCenter(QObject *parent = nullptr);

    bool m_gui = false;
};
