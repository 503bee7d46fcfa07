/*
 * Forwards progress calls to a job and lets callers pass null: getters then give 0 and setters do
 * nothing. Whether Job.h can be found at compile time selects the forwarding functions or empty
 * ones with the same signatures, so a function added to one branch needs its twin in the other.
 */
#include "JobProgress.h"

#if __has_include("Job.h")
#include "Job.h"

int JobProgress::total(Job *job) { return job ? job->total() : 0; }
void JobProgress::setTotal(Job *job, int total) { if (job) job->setTotal(total); }
void JobProgress::setCompleted(Job *job, int completed) { if (job) job->setCompleted(completed); }
void JobProgress::increment(Job *job) { if (job) job->increment(); }
int JobProgress::errorCount(Job *job) { return job ? job->errorCount() : 0; }
void JobProgress::setErrorCount(Job *job, int errorCount) { if (job) job->setErrorCount(errorCount); }
void JobProgress::setLastError(Job *job, const QString &error) { if (job) job->setLastError(error); }

#else
// Built without the services library: there is no job to report to.
int JobProgress::total(Job *) { return 0; }
void JobProgress::setTotal(Job *, int) {}
void JobProgress::setCompleted(Job *, int) {}
void JobProgress::increment(Job *) {}
int JobProgress::errorCount(Job *) { return 0; }
void JobProgress::setErrorCount(Job *, int) {}
void JobProgress::setLastError(Job *, const QString &) {}
#endif
