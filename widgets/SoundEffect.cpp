/*
 * Plays a sound file named by a property and offers one error sound for the whole process. The
 * error sound's path comes from setErrorSoundFile(), else from the settings; if it is empty or no
 * such file exists, the system beep sounds.
 */
#include "SoundEffect.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace {

QString &errorFile()
{
    static QString file;
    return file;
}

} // namespace

SoundEffect::SoundEffect(QObject *parent)
    : QSoundEffect(parent)
{
}

SoundEffect::SoundEffect()
    : QSoundEffect(nullptr)
{
}

void SoundEffect::setFile(QString file)
{
    // The same path is not loaded again, so repeated error sounds reuse the source already set.
    if (m_file == file)
        return;
    m_file = file;
    setSource(QUrl::fromLocalFile(file));
    emit fileChanged(file);
}

void SoundEffect::setErrorSoundFile(const QString &file)
{
    errorFile() = file;
}

QString SoundEffect::errorSoundFile()
{
    if (!errorFile().isEmpty())
        return errorFile();
    // The path is relative to the working directory; a missing key gives an empty string and so
    // the beep.
    QSettings settings(QStringLiteral("./data/settings.ini"), QSettings::IniFormat);
    return settings.value(QStringLiteral("sound/error")).toString();
}

void SoundEffect::playErrorSound()
{
    qDebug() << "Play error sound...";
    const QString file = errorSoundFile();
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        // One player for the process; play() is asynchronous.
        static SoundEffect *player = new SoundEffect;
        player->setFile(file);
        player->play();
    } else {
        QApplication::beep();
    }
    qDebug() << "Sound played";
}
