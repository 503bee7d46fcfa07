#include "SettingsFile.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

// QSettings parses a file once per process and hands later readers its
// cached result with a clean status, so a broken file is remembered here
// by its size and time until it changes on disk.
struct FileStamp {
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const FileStamp &other) const { return size == other.size && modified == other.modified; }
};

QMutex brokenMutex;
QHash<QString, FileStamp> brokenFiles;

FileStamp stampOf(const QFileInfo &info)
{
    return FileStamp{info.size(), info.lastModified()};
}

} // namespace

SettingsFile::SettingsFile(const QString &path)
    : m_settings(path, QSettings::IniFormat)
{
    const QFileInfo info(path);
    const QString key = info.absoluteFilePath();
    // QSettings reads the file on first use; its status is only known after.
    m_settings.allKeys();
    const QSettings::Status status = m_settings.status();
    QMutexLocker lock(&brokenMutex);
    if (status == QSettings::NoError) {
        const auto known = brokenFiles.constFind(key);
        if (known == brokenFiles.constEnd())
            return;
        if (!(known.value() == stampOf(info))) {
            brokenFiles.remove(key); // mended on disk since
            return;
        }
    }
    m_usable = false;
    m_error = status == QSettings::AccessError
        ? QStringLiteral("Fajl podesavanja %1 se ne moze procitati: ne koristi se i ostaje nepromijenjen").arg(key)
        : QStringLiteral("Fajl podesavanja %1 nije ispravan INI fajl: ne koristi se i ostaje nepromijenjen").arg(key);
    const FileStamp stamp = stampOf(info);
    const bool known = brokenFiles.value(key) == stamp;
    // Reported once, when it was found.
    if (status == QSettings::NoError || known)
        return;
    brokenFiles.insert(key, stamp);
    qCritical().noquote() << m_error;
}

bool SettingsFile::contains(const QString &key) const
{
    return m_usable && m_settings.contains(key);
}

QVariant SettingsFile::value(const QString &key, const QVariant &defaultValue) const
{
    return m_usable ? m_settings.value(key, defaultValue) : defaultValue;
}

bool SettingsFile::setValue(const QString &key, const QVariant &value)
{
    if (!m_usable)
        return false;
    m_settings.setValue(key, value);
    return true;
}
