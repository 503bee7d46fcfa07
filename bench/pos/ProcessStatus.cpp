/*
 * Finds a figure by scanning the status text for the first line that starts with the key.
 */
#include "ProcessStatus.h"

#include <QByteArray>
#include <QFile>
#include <QList>

long ProcessStatus::kilobytes(const QString &pid, const char *key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // "VmRSS:\t  5120 kB" gives 5120: the key and the tab go, then the padding, then the unit.
        if (line.startsWith(key))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').first().toLong();
    }
    return -1;
}

long ProcessStatus::ownKilobytes(const char *key)
{
    return kilobytes(QStringLiteral("self"), key);
}
