#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

// The program's settings file "./data/settings.ini". QSettings rewrites a
// file it cannot parse on its next write, which would destroy a hand-made
// file: a file that does not parse is reported (once per path and run),
// its values are not used, and nothing is ever written into it.
class SettingsFile
{
public:
    static QString defaultPath() { return QStringLiteral("./data/settings.ini"); }

    explicit SettingsFile(const QString &path = defaultPath());
    SettingsFile(const SettingsFile &) = delete;
    SettingsFile &operator=(const SettingsFile &) = delete;

    // False when the file exists but does not parse (or cannot be read).
    bool isUsable() const { return m_usable; }
    QString errorText() const { return m_error; }

    bool contains(const QString &key) const;
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    // Stores the key; false, with the file untouched, when it is not usable.
    bool setValue(const QString &key, const QVariant &value);

private:
    QSettings m_settings;
    bool m_usable = true;
    QString m_error;
};
