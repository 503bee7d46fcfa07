#pragma once

#include <QMutex>
#include <QObject>
#include <QStringList>

// The jobs that finish failed ("name: reason"), as the job centre's
// windows would show them. The job centre is made as the program's start
// makes it, with its windows kept shut (the setting in ./data/settings.ini
// of the working folder).
class FailedJobs : public QObject
{
public:
    FailedJobs();

    QStringList all() const;
    void clear();

private:
    mutable QMutex m_lock;
    QStringList m_failed;
};
