/*
 * Follows the files of one folder from first sight until they have stayed unchanged for the action
 * delay. A directory change runs findFiles, which records new files and passes on to processFiles;
 * that method checks size and time again, reports settled files and restarts the timer that calls
 * it. The maps keyed by absolute path are the shared state, and a file stays in them until it
 * disappears before it is ready or forgetFile drops it. A receiver should call moveFile before
 * forgetFile, which depends on the outcome of the move.
 */
#include "FileSystemWatcher.h"

#include "TimeSource.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <algorithm>

FileSystemWatcher::FileSystemWatcher(QObject *parent)
    : QFileSystemWatcher(parent)
    , m_delayTimer(new QTimer(this))
{
    // Single shot, because processFiles starts the timer again with a fresh interval while files
    // are known.
    m_delayTimer->setSingleShot(true);
    setActionDelay(100);
    connect(m_delayTimer, &QTimer::timeout, this, &FileSystemWatcher::processFiles);
    connect(this, &QFileSystemWatcher::directoryChanged, this, &FileSystemWatcher::findFiles);
}

void FileSystemWatcher::setWatchPath(QString watchPath)
{
    if (m_watchPath == watchPath)
        return;
    m_watchPath = watchPath;
    emit watchPathChanged(m_watchPath);
    // QFileSystemWatcher warns about an empty list, hence the checks. Setting the path does not
    // scan it: files already there are found by the next findFiles.
    if (!directories().isEmpty())
        removePaths(directories());
    if (!files().isEmpty())
        removePaths(files());
    if (!watchPath.isEmpty())
        addPath(watchPath);
}

void FileSystemWatcher::setMovePath(QString movePath)
{
    if (m_movePath == movePath)
        return;
    m_movePath = movePath;
    emit movePathChanged(m_movePath);
}

void FileSystemWatcher::setFilter(QString filter)
{
    if (filter == this->filter())
        return;
    // An empty text means no filtering; a list of one empty pattern would
    // match nothing at all.
    m_nameFilters = filter.isEmpty() ? QStringList() : filter.split(QLatin1Char(','));
    emit filterChanged(filter);
}

void FileSystemWatcher::setActionDelay(int actionDelay)
{
    if (m_actionDelay == actionDelay)
        return;
    m_actionDelay = actionDelay;
    emit actionDelayChanged(m_actionDelay);
}

void FileSystemWatcher::findFiles()
{
    QDir dir(m_watchPath);
    QFileInfoList entries;
    if (!m_watchPath.isEmpty() && dir.exists()) {
        if (!m_nameFilters.isEmpty())
            dir.setNameFilters(m_nameFilters);
        entries = dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    }
    // New files are announced newest first, and those with equal times by name.
    std::stable_sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime ta = a.lastModified();
        const QDateTime tb = b.lastModified();
        if (ta != tb)
            return ta > tb;
        return a.fileName() < b.fileName();
    });

    const QDateTime now = TimeSource::now();
    for (const QFileInfo &entry : qAsConst(entries)) {
        const QString path = entry.absoluteFilePath();
        if (m_knownFiles.contains(path)) {
            refresh(path, now);
            // Sent on every scan for a known file, whether or not refresh found a change.
            emit fileUpdated(m_knownFiles.value(path));
            continue;
        }
        m_knownFiles.insert(path, entry);
        m_firstSeen.insert(path, now);
        m_stableSince.insert(path, now);
        emit fileDetected(entry);
    }
    processFiles();
}

// Returns true when existence, size or modification time differ from the stored state; the new
// state is then kept and the quiet period starts again at now.
bool FileSystemWatcher::refresh(const QString &path, const QDateTime &now)
{
    QFileInfo current(path);
    const QFileInfo known = m_knownFiles.value(path);
    if (current.exists() == known.exists() && current.size() == known.size()
        && current.lastModified() == known.lastModified())
        return false;
    m_knownFiles.insert(path, current);
    m_stableSince.insert(path, now);
    return true;
}

void FileSystemWatcher::processFiles()
{
    // Ends up as the shortest remaining wait. With a delay of 100 and files quiet for 30 and 80
    // ms, next becomes 20; with no file waiting it stays 100.
    qint64 next = m_actionDelay;
    // The loop walks a copy of the keys, as a receiver of fileReady may call forgetFile and change
    // the map meanwhile; the contains check below skips paths dropped that way. Paths come in
    // reverse order, so "b.csv" is reported before "a.csv".
    const QStringList paths = m_knownFiles.keys();
    for (auto it = paths.crbegin(); it != paths.crend(); ++it) {
        const QString &path = *it;
        if (!m_knownFiles.contains(path) || m_readyPaths.contains(path))
            continue;
        const QDateTime now = TimeSource::now();
        refresh(path, now);
        if (!m_knownFiles.value(path).exists()) {
            // Gone before it settled: there is nothing left to hand on.
            qDebug() << objectName() << "File disappeared before ready" << path;
            m_knownFiles.remove(path);
            m_firstSeen.remove(path);
            m_stableSince.remove(path);
            continue;
        }
        const qint64 quiet = m_stableSince.value(path).msecsTo(now);
        if (quiet < m_actionDelay) {
            next = qMin(next, qMax<qint64>(0, m_actionDelay - quiet));
            continue;
        }
        // Listed before the signal, so that a receiver calling forgetFile at once also clears this
        // entry. Added afterwards, it would stay and keep a later file of the same name from being
        // reported.
        m_readyPaths.append(path);
        qDebug() << objectName() << tr("File ready %1").arg(path);
        emit fileReady(m_knownFiles.value(path));
    }
    // The timer goes on while any file is known, ready ones included.
    if (!m_knownFiles.isEmpty()) {
        m_delayTimer->setInterval(int(qMax<qint64>(0, next)));
        m_delayTimer->start();
    }
}

QString FileSystemWatcher::archiveName(const QFileInfo &info, const QDateTime &at) const
{
    QString name = m_movePath + QDir::separator() + info.completeBaseName()
                   + at.toString(QStringLiteral(".yyyyMMddHHmmsszzz"));
    // Only the last suffix follows the stamp: "a.b.csv" keeps "a.b" in front.
    if (!info.suffix().isEmpty())
        name += QLatin1Char('.') + info.suffix();
    return name;
}

bool FileSystemWatcher::moveFile(QFileInfo info)
{
    const QString path = info.absoluteFilePath();
    if (m_movePath.isEmpty()) {
        qCritical() << objectName() << tr("Move dir not set!");
        m_moveFailed.insert(path);
        return false;
    }
    const QString newName = archiveName(info, TimeSource::now());
    // QFile::rename does not overwrite: an existing target makes the move fail and leaves the file
    // where it is.
    if (!QFile::rename(path, newName)) {
        qCritical() << objectName() << path << "not renamed to " << newName;
        m_moveFailed.insert(path);
        return false;
    }
    qDebug() << objectName() << path << "renamed to " << newName;
    m_moveFailed.remove(path);
    return true;
}

void FileSystemWatcher::forgetFile(QFileInfo info)
{
    const QString path = info.absoluteFilePath();
    // The mark holds only while the file exists. Once it has gone from the folder it can be
    // forgotten despite the failed move.
    if (m_moveFailed.contains(path) && QFile::exists(path)) {
        // Forgetting it would make the next scan hand the same file on again
        // (a second upload); it stays known and reported until moved.
        qWarning() << objectName() << "File not forgotten, its move failed" << path;
        return;
    }
    m_moveFailed.remove(path);
    m_knownFiles.remove(path);
    m_firstSeen.remove(path);
    m_stableSince.remove(path);
    m_readyPaths.removeAll(path);
}

void FileSystemWatcher::onDirectoryChanged(QString)
{
}
