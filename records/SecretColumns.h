#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

// Columns whose values never reach a log line in the clear (passwords, PINs,
// tokens, keys, a person's identity numbers and contacts): log output of
// rows goes through these.
class SecretColumns
{
public:
    // Passwords, PINs, tokens, keys: never shown, never logged.
    static bool isSecret(const QString &column);
    // A private person's identity numbers and how to reach them (contacts,
    // buyers): shown to those who edit them, kept out of log lines.
    static bool isPersonal(const QString &column);
    static bool isMasked(const QString &column);
    // A property of the object that must not be logged: named like a secret,
    // or listed in its class info "secretProperties" (comma separated).
    static bool isSecretProperty(const QObject *object, const QString &property);
    static QJsonObject masked(const QJsonObject &row);
    static QVariantMap masked(const QVariantMap &values);
    static QString maskText() { return QStringLiteral("***"); }
};
