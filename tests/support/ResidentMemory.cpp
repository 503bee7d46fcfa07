/*
 * Reads the second field of Linux's /proc/self/statm, the resident pages, and converts it: 25600
 * pages of 4096 bytes give 100 megabytes.
 */
#include "ResidentMemory.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <unistd.h>

namespace ResidentMemory {

double megabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0) : 0;
}

} // namespace ResidentMemory
