#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMap>
#include <QSet>
#include <QStringList>

class QTimer;

// Watches one folder for files matching the name filters and reports each
// one ready once it has stopped changing for actionDelay milliseconds. The
// receiver then archives it with moveFile and drops it with forgetFile.
class FileSystemWatcher : public QFileSystemWatcher
{
    Q_OBJECT
    Q_PROPERTY(QString watchPath READ watchPath WRITE setWatchPath NOTIFY watchPathChanged)
    Q_PROPERTY(QString movePath READ movePath WRITE setMovePath NOTIFY movePathChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(int actionDelay READ actionDelay WRITE setActionDelay NOTIFY actionDelayChanged)

public:
    Q_INVOKABLE explicit FileSystemWatcher(QObject *parent = nullptr);

    QString watchPath() const { return m_watchPath; }
    QString movePath() const { return m_movePath; }
    QString filter() const { return m_nameFilters.join(QLatin1Char(',')); }
    int actionDelay() const { return m_actionDelay; }

    // The archive name of a file moved at the given moment.
    QString archiveName(const QFileInfo &info, const QDateTime &at) const;

    QStringList knownPaths() const { return m_knownFiles.keys(); }
    QStringList readyPaths() const { return m_readyPaths; }

signals:
    void fileDetected(QFileInfo info);
    void fileUpdated(QFileInfo info);
    void fileReady(QFileInfo info);
    void watchPathChanged(QString watchPath);
    void movePathChanged(QString movePath);
    void filterChanged(QString filter);
    void actionDelayChanged(int actionDelay);
    void filesFound();

public slots:
    void setWatchPath(QString watchPath);
    void setMovePath(QString movePath);
    void setFilter(QString filter);
    void setActionDelay(int actionDelay);
    void findFiles();
    virtual void processFiles();
    bool moveFile(QFileInfo info);
    void forgetFile(QFileInfo info);
    void onDirectoryChanged(QString path);

private:
    // Size and modification time as last seen; a change restarts the wait.
    bool refresh(const QString &path, const QDateTime &now);

    QString m_watchPath;
    QString m_movePath;
    QStringList m_nameFilters;
    int m_actionDelay = 0;
    QMap<QString, QFileInfo> m_knownFiles;
    QMap<QString, QDateTime> m_firstSeen;
    QMap<QString, QDateTime> m_stableSince;
    QStringList m_readyPaths;
    QSet<QString> m_moveFailed;
    QTimer *m_delayTimer;
};
