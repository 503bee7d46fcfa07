/*
 * Turns a file name from an update answer into a checked download path, and later moves the
 * fetched file into the working folder. For one file the caller asks prepareDownload for a path,
 * fetches into it, may test the content with hashMatches, and finally passes the same relative
 * name to install. Names are judged first as text, then by where their folders really lie on disk.
 */
#include "UpdateFiles.h"

#include "TimeSource.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// A relative folder is made absolute once, so a later change of the current directory does not
// move the update folders.
UpdateFiles::UpdateFiles(const QString &workDir)
    : m_workDir(QDir::cleanPath(QDir(workDir).absolutePath()))
{
}

bool UpdateFiles::isSafeRelative(const QString &file)
{
    if (file.isEmpty() || QDir::isAbsolutePath(file) || file.startsWith(QLatin1Char('/')) || file.startsWith(QLatin1Char('\\')))
        return false;
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(file).hasMatch())
        return false;
    // Only a whole segment of two dots is refused: "a/../b" fails, "a..b" passes.
    const QStringList segments = file.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    for (const QString &segment : segments) {
        if (segment == QLatin1String(".."))
            return false;
    }
    return !QFileInfo(file).fileName().isEmpty();
}

bool UpdateFiles::resolvesInside(const QString &folder, const QString &root)
{
    // canonicalFilePath is empty for a path that does not exist, so callers create the folder or
    // climb to an existing one first.
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    const QString base = QFileInfo(root).canonicalFilePath();
    if (resolved.isEmpty() || base.isEmpty())
        return false;
    // The added slash keeps siblings out: "/app/download2" begins with "/app/download" but not
    // with "/app/download/".
    return resolved == base || resolved.startsWith(base + QLatin1Char('/'));
}

QString UpdateFiles::prepareDownload(const QString &file, QString *error)
{
    if (!isSafeRelative(file)) {
        *error = QStringLiteral("Nedozvoljena putanja fajla u azuriranju: ") + file;
        return QString();
    }
    const QString path = downloadDir() + QLatin1Char('/') + file;
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    // The target's folder may not exist yet: its nearest existing ancestor
    // must already lie inside the working folder.
    QString targetFolder = QFileInfo(m_workDir + QLatin1Char('/') + file).absolutePath();
    // With "/app" as working folder and no "a" in it, "a/b/c.txt" climbs from "/app/a/b" through
    // "/app/a" to "/app". The second condition ends the loop at the root, which is its own parent.
    while (!QFileInfo::exists(targetFolder) && QFileInfo(targetFolder).absolutePath() != targetFolder)
        targetFolder = QFileInfo(targetFolder).absolutePath();
    if (!resolvesInside(folder, downloadDir()) || !resolvesInside(targetFolder, m_workDir)) {
        *error = QStringLiteral("Putanja fajla izlazi iz foldera instalacije: ") + file;
        return QString();
    }
    return path;
}

bool UpdateFiles::install(const QString &file, const QString &downloadPath)
{
    const QString target = m_workDir + QLatin1Char('/') + file;
    const QString targetFolder = QFileInfo(target).absolutePath();
    if (file.contains(QLatin1Char('/')))
        QDir().mkpath(targetFolder);
    // A folder on the way may be a link made since the download was checked.
    if (!resolvesInside(targetFolder, m_workDir)) {
        qWarning() << "ERROR upgrading file" << file << "(izvan foldera instalacije)";
        return false;
    }
    const QString stamp = TimeSource::now().toString(QStringLiteral("yyMMddHHmmss."));
    // The stamp goes before the whole relative path, so "lib/x.dll" is kept in a folder named by
    // the stamp, a dot and "lib".
    const QString backup = backupDir() + QLatin1Char('/') + stamp + file;
    QDir().mkpath(QFileInfo(backup).absolutePath());
    // A file that is new in this update has nothing to back up, so a failure here only warns.
    if (!QFile::rename(target, backup))
        qWarning() << "ERROR backing up file" << file;
    // QFile::rename does not overwrite: if the old file is still in place, this fails and the old
    // file stays.
    if (!QFile::rename(downloadPath, target)) {
        qWarning() << "ERROR upgrading file" << file;
        return false;
    }
    return true;
}

bool UpdateFiles::hashMatches(const QString &path, const QString &sha256Hex)
{
    QFile file(path);
    if (sha256Hex.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return false;
    // toHex gives lower-case digits, so the expected text is trimmed and lowered before comparing.
    return QString::fromLatin1(hash.result().toHex()) == sha256Hex.trimmed().toLower();
}

bool UpdateFiles::isTrue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0;
    case QJsonValue::String: {
        const QString text = value.toString().trimmed().toLower();
        // " Ne " counts as false after trimming and lowering; a text outside this list, such as
        // "da", counts as true.
        return !text.isEmpty() && text != QLatin1String("0") && text != QLatin1String("false") && text != QLatin1String("no")
            && text != QLatin1String("ne");
    }
    default:
        return false;
    }
}

bool UpdateFiles::makeExecutable(const QString &path)
{
    QFile file(path);
    // The execute bits are added to the present permissions, so read and write rights stay as they
    // were.
    return file.setPermissions(file.permissions() | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}
