/*
 * Gives typed access to a file row and writes its content to disk. save() passes the row's own
 * path to saveAs(), which asks localPathOf() for the place on disk; that in turn lets
 * confinedPath() refuse the path first. The content is written before the row is stored, so a
 * refused path or failed write leaves the row unsaved. Relative paths are resolved against the
 * working directory at the time of the call.
 */
#include "File.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

File::File()
{
    m_tableName = QStringLiteral("file");
}

File::~File() = default;

QByteArray File::data() const { return value(QStringLiteral("data")).toByteArray(); }
void File::setData(const QByteArray &data) { setValue(QStringLiteral("data"), data); }
QString File::mime() const { return value(QStringLiteral("mime")).toString(); }
QString File::path() const { return value(QStringLiteral("path")).toString(); }
int File::size() const { return value(QStringLiteral("size")).toInt(); }
void File::setSize(int size) { setValue(QStringLiteral("size"), size); }
int File::updated() const { return value(QStringLiteral("updated")).toInt(); }
void File::setUpdated(int updated) { setValue(QStringLiteral("updated"), updated); }

void File::setMime(const QString &mime)
{
    // An empty text becomes a null value, as in setPath().
    setValue(QStringLiteral("mime"), mime.isEmpty() ? QVariant() : QVariant(mime));
}

void File::setPath(const QString &path)
{
    setValue(QStringLiteral("path"), path.isEmpty() ? QVariant() : QVariant(path));
}

bool File::save()
{
    return saveAs(path());
}

QString File::confinedPath(const QString &path, QString *error)
{
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    if (path.trimmed().isEmpty())
        return refuse(QStringLiteral("fajl nema putanju"));
    // Windows forms count too: the server may have been fed them.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // On Linux isAbsolutePath() does not recognise "C:\x" or "\x", so both forms are tested
    // separately.
    if (QDir::isAbsolutePath(path) || path.startsWith(QLatin1Char('\\')) || drive.match(path).hasMatch())
        return refuse(QStringLiteral("apsolutna putanja nije dozvoljena: ") + path);
    QString relative = path;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Tested before cleanPath(), which would fold the dots away: "data/a/../b" is refused although
    // it would clean to "data/b".
    if (parts.contains(QStringLiteral("..")))
        return refuse(QStringLiteral("putanja sa \"..\" nije dozvoljena: ") + path);
    relative = QDir::cleanPath(relative);
    // The 5 is the length of "data/", so at least one character must follow it.
    if (!relative.startsWith(QLatin1String("data/")) || relative.size() <= 5)
        return refuse(QStringLiteral("putanja van foldera data nije dozvoljena: ") + path);
    return QDir::current().absoluteFilePath(relative);
}

QString File::serverFolder()
{
    return QStringLiteral("data/files/");
}

QString File::localPathOf(const QString &path, QString *error)
{
    // Used only as the test; its absolute result is dropped, and the relative path is normalised
    // again here.
    if (confinedPath(path, error).isEmpty())
        return QString();
    QString relative = path;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    relative = QDir::cleanPath(relative);
    // "data/img/a.png" becomes "data/files/img/a.png", while "data/files/a.png" already lies in
    // the folder and is kept. Without this case a second pass would nest "files/files".
    if (relative.startsWith(serverFolder()))
        return relative;
    return serverFolder() + relative.mid(int(qstrlen("data/")));
}

QString File::localPath() const
{
    return localPathOf(path());
}

bool File::saveAs(const QString &path)
{
    QString refused;
    const QString local = localPathOf(path, &refused);
    const QString target = local.isEmpty() ? QString() : QDir::current().absoluteFilePath(local);
    if (target.isEmpty()) {
        m_lastError = refused;
        qCritical() << "Fajl" << id() << name() << "odbijen:" << refused;
        return false;
    }
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) {
            m_lastError = QStringLiteral("Greska kreiranja foldera ") + folder;
            qCritical() << "Greska kreiranja foldera " << info;
            return false;
        }
        qDebug() << "Kreiran folder " << info;
    }
    // Written beside the target and renamed into place: a short write never
    // leaves a partial file where a whole one is expected.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        m_lastError = out.errorString();
        qWarning() << name() << out.errorString();
        return false;
    }
    const QByteArray content = data();
    // Only commit() puts the new content in place, and it is not reached after a short write. On
    // failure an existing target keeps its old content.
    if (out.write(content) != content.size() || !out.commit()) {
        m_lastError = QStringLiteral("Greska cuvanja fajla ") + name() + QLatin1Char(' ') + out.errorString();
        qCritical() << "Greska cuvanja fajla " << name() << out.errorString();
        out.cancelWriting();
        return false;
    }
    qDebug() << "Fajl uspjesno sacivan " << name();
    // The row gets the path as it was passed in, not the local one, so localPath() can derive the
    // place again. If dbSave() fails, the file is already on disk.
    setPath(path);
    return dbSave();
}

QDebug operator<<(QDebug debug, const File *file)
{
    // Restores the stream's formatting settings when the function returns.
    QDebugStateSaver saver(debug);
    if (!file)
        return debug << "File: nullptr";
    debug << "File: " << file->id() << " - " << file->name();
    return debug;
}
