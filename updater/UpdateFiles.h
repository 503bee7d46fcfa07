#pragma once

#include <QJsonValue>
#include <QString>

// Where the files of an update go: fetched into the folder "download",
// moved into place in the working folder, replaced files kept under
// "backup". A path from the update answer never leaves these folders.
class UpdateFiles
{
public:
    // Folders under the given working folder (the process's current one).
    explicit UpdateFiles(const QString &workDir);

    QString workDir() const { return m_workDir; }
    QString downloadDir() const { return m_workDir + QStringLiteral("/download"); }
    QString backupDir() const { return m_workDir + QStringLiteral("/backup"); }

    // A relative path without ".." and without a root or drive.
    static bool isSafeRelative(const QString &file);
    // The download path of a file with its folders made; empty, with the
    // reason in *error, when the path would lead outside the download folder.
    QString prepareDownload(const QString &file, QString *error);
    // Moves the replaced file (if any) to the backup and the fetched one into
    // place. False when the fetched file could not be moved in.
    bool install(const QString &file, const QString &downloadPath);

    // "sha256" of an item: whether the fetched file has that digest (hex).
    static bool hashMatches(const QString &path, const QString &sha256Hex);
    // An item's `executable`: true, a non-zero number or a yes-like text.
    static bool isTrue(const QJsonValue &value);
    static bool makeExecutable(const QString &path);

private:
    // The folder exists and resolves (links followed) inside the root.
    static bool resolvesInside(const QString &folder, const QString &root);

    QString m_workDir;
};
