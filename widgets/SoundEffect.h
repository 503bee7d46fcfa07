#pragma once

#include <QSoundEffect>

// A sound player component: the configuration gives it a file and wires a
// signal to play().
class SoundEffect : public QSoundEffect
{
    Q_OBJECT
    Q_PROPERTY(QString file READ file WRITE setFile NOTIFY fileChanged)

public:
    Q_INVOKABLE explicit SoundEffect(QObject *parent);
    Q_INVOKABLE SoundEffect();

    QString file() const { return m_file; }

    // The error sound of the sales screen; returns at once.
    static void playErrorSound();
    // A sound file for the error sound; without one the system beep sounds.
    static void setErrorSoundFile(const QString &file);
    static QString errorSoundFile();

signals:
    void fileChanged(QString file);

public slots:
    void setFile(QString file);

private:
    QString m_file;
};
