/*
 * Copies files out of the Qt resource system, whose paths start with ":", to matching paths on
 * disk. The single-file methods build their target as working folder, folder and name, joined
 * without adding separators, after isSafe has accepted the last two. extractAll instead copies the
 * whole resource tree below a "resources" subfolder. The base is the process's current directory,
 * read anew at each call, so changing it between deploying and removing makes the two look in
 * different places.
 */
#include "ResourceBrowser.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

ResourceBrowser::ResourceBrowser(QObject *parent)
    : QObject(parent)
{
}

QString ResourceBrowser::workingFolder()
{
    return QDir::currentPath();
}

// The folder and name come from stored report rows: a ".." or a name with a
// folder in it must not reach files outside the working folder.
bool ResourceBrowser::isSafe(const QString &folder, const QString &name)
{
    // Both kinds of slash split the folder, and ".." counts only as a whole part: "/a/../b/" is
    // refused while "/a..b/" passes. An empty name is refused because the target would be the
    // folder itself.
    const bool safe = !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
                      && name != QLatin1String("..")
                      && !folder.split(QRegularExpression(QStringLiteral("[/\\\\]"))).contains(QStringLiteral(".."));
    if (!safe)
        qCritical() << "ResourceBrowser: unsafe resource path refused" << folder << name;
    return safe;
}

void ResourceBrowser::deployFile(const QString &folder, const QString &name)
{
    if (!isSafe(folder, name))
        return;
    const QString target = workingFolder() + folder + name;
    // A file already on disk is kept even if its content differs from the resource; to refresh it,
    // removeDeployed has to come first.
    if (QFileInfo::exists(target))
        return;
    const QString diskFolder = workingFolder() + folder;
    // QFile::copy does not create missing folders, so the path must exist before the copy.
    if (!QFileInfo::exists(diskFolder)) {
        const bool created = QDir().mkpath(diskFolder);
        qDebug() << "Floder ne postoji, kreiram putanju" << folder << (created ? "true" : "false");
    }
    const QString source = QLatin1Char(':') + folder + name;
    const bool copied = QFile::copy(source, target);
    qDebug() << "Kopiranje iz resursa " << source << " => " << target << (copied ? "true" : "false");
}

bool ResourceBrowser::isDeployed(const QString &folder, const QString &name)
{
    if (!isSafe(folder, name))
        return false;
    return QFileInfo::exists(workingFolder() + folder + name);
}

bool ResourceBrowser::removeDeployed(const QString &folder, const QString &name)
{
    if (!isSafe(folder, name))
        return false;
    const QString target = workingFolder() + folder + name;
    if (!QFileInfo::exists(target))
        return false;
    return QFile::remove(target);
}

void ResourceBrowser::extractAll()
{
    QDir root(workingFolder());
    root.mkdir(QStringLiteral("resources"));
    root.cd(QStringLiteral("resources"));
    const QString rootPath = root.path();

    QDirIterator it(QStringLiteral(":"), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        const QString relative = entry.mid(1); // without the leading ":"
        const QString target = rootPath + relative;
        qDebug() << entry << target;
        if (it.fileInfo().isDir()) {
            // The leading slash is dropped because mkpath would take "/img" as an absolute path.
            // For ":/img" relative is "/img", and "img" is created below the resources folder.
            root.mkpath(relative.mid(1));
        } else {
            // An existing copy stays as it is; QFile::copy never overwrites.
            QFile::copy(entry, target);
        }
    }
}
