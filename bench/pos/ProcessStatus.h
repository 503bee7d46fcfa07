#pragma once

#include <QString>

// What the kernel says of a process's memory: the kilobytes of a line of
// /proc/<pid>/status ("VmRSS:", the resident memory; "VmHWM:", its peak),
// -1 when it cannot be read. "self" is the calling process.
namespace ProcessStatus {
long kilobytes(const QString &pid, const char *key);
long ownKilobytes(const char *key);
} // namespace ProcessStatus
