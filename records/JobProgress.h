#pragma once

#include <QString>

class Job;

// The few calls a table model makes on the progress job of a merge. Kept out
// of the model template so that the template needs no job header.
class JobProgress
{
public:
    static int total(Job *job);
    static void setTotal(Job *job, int total);
    static void setCompleted(Job *job, int completed);
    static void increment(Job *job);
    static int errorCount(Job *job);
    static void setErrorCount(Job *job, int errorCount);
    static void setLastError(Job *job, const QString &error);
};
