/*
 * Tracks sale files by name and place alone: the class holds two folder paths, and the state of a
 * file is its suffix and the folder it lies in. markUnderWay renames within the source folder,
 * while the three outcome marks take the under-way suffix off, choose the final name and share
 * moveToDestination. Both ways end in syncFolder before the new path is returned.
 */
#include "SaleFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

const QString SaleFolder::underWaySuffix = QStringLiteral(".u_toku");
const QString SaleFolder::failedSuffix = QStringLiteral(".greska");
const QString SaleFolder::uncertainSuffix = QStringLiteral(".neizvjesno");

SaleFolder::SaleFolder(const QString &source, const QString &destination)
    : m_source(source)
    , m_destination(destination)
{
}

// A marked name such as "a.csv.u_toku" matches none of the three filters, which is what keeps a
// file already handed over from being picked again.
QFileInfoList SaleFolder::candidates() const
{
    QDir dir(m_source);
    dir.setNameFilters({QStringLiteral("*.csv"), QStringLiteral("*.xml"), QStringLiteral("*.txt")});
    dir.setFilter(QDir::Files | QDir::NoSymLinks);
    dir.setSorting(QDir::Name);
    QFileInfoList files = dir.entryInfoList();
    // Stable: equal times keep the order by name.
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() > b.lastModified();
    });
    return files;
}

QStringList SaleFolder::leftovers() const
{
    QDir dir(m_source);
    dir.setNameFilters({QLatin1Char('*') + underWaySuffix});
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name);
    QStringList paths;
    for (const QFileInfo &file : dir.entryInfoList())
        paths << file.absoluteFilePath();
    return paths;
}

QString SaleFolder::markUnderWay(const QString &path, QString *error) const
{
    const QString marked = path + underWaySuffix;
    QFile file(path);
    // A mark already there under the same name is left untouched, and the new file keeps its own
    // name.
    if (QFile::exists(marked) || !file.rename(marked)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return QString();
    }
    // One sync is enough here: the old and the new name are in the same folder.
    syncFolder(QFileInfo(marked).absolutePath());
    return marked;
}

QString SaleFolder::markPrinted(const QString &underWay, QString *error) const
{
    QString name = QFileInfo(underWay).fileName();
    if (name.endsWith(underWaySuffix))
        name.chop(underWaySuffix.size());
    return moveToDestination(underWay, name, error);
}

QString SaleFolder::markFailed(const QString &path, QString *error) const
{
    // Takes a marked or an unmarked path: "a.csv.u_toku" and "a.csv" both become "a.csv.greska".
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(underWaySuffix))
        name.chop(underWaySuffix.size());
    return moveToDestination(path, name + failedSuffix, error);
}

QString SaleFolder::markUncertain(const QString &underWay, QString *error) const
{
    QString name = QFileInfo(underWay).fileName();
    if (name.endsWith(underWaySuffix))
        name.chop(underWaySuffix.size());
    return moveToDestination(underWay, name + uncertainSuffix, error);
}

QString SaleFolder::moveToDestination(const QString &path, QString name, QString *error) const
{
    QDir destination(m_destination);
    // mkpath(".") creates the folder itself together with any missing parents.
    if (!destination.exists() && !destination.mkpath(QStringLiteral("."))) {
        if (error)
            *error = QStringLiteral("%1 ne postoji").arg(destination.absolutePath());
        return QString();
    }
    // Never over an earlier file: a number is added to the name instead.
    QString target = destination.absoluteFilePath(name);
    // The number is put after the full name each time, so numbers don't pile up: with "a.csv" and
    // "a.csv.1" taken, the file becomes "a.csv.2".
    for (int n = 1; QFile::exists(target); ++n)
        target = destination.absoluteFilePath(name + QLatin1Char('.') + QString::number(n));
    QFile file(path);
    if (!file.rename(target)) {
        if (error)
            *error = QStringLiteral("%1 -> %2: %3").arg(path, target, file.errorString());
        return QString();
    }
    syncFolder(destination.absolutePath());
    // The move changes the entries of two folders, so both are synced, the one that gained the
    // file first.
    syncFolder(QFileInfo(path).absolutePath());
    return target;
}

void SaleFolder::syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    // A rename lives in the folder's entries, so the folder is opened and synced, not the file.
    // O_DIRECTORY makes the open fail on anything else. A failure is not reported: the rename
    // itself has already succeeded.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(folder)
#endif
}
