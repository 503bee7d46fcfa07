#include "SecretColumns.h"

#include <QRegularExpression>
#include <QStringList>

bool SecretColumns::isSecret(const QString &column)
{
    const QString name = column.toLower();
    // Long words are unambiguous anywhere in the name.
    static const char *const anywhere[] = {"password", "passwd", "lozinka", "secret", "token", "pwd", "pwh"};
    for (const char *word : anywhere) {
        if (name.contains(QLatin1String(word)))
            return true;
    }
    // Short words only as a whole part of the name ("api_key", "pin",
    // "apikey"), so "shipping" or "keyboard" stay readable.
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
    const QStringList parts = name.split(separators, Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String("pin") || part.endsWith(QLatin1String("key")))
            return true;
    }
    return false;
}

bool SecretColumns::isPersonal(const QString &column)
{
    const QString name = column.toLower();
    static const char *const personal[] = {"identity_number", "identity_card", "jmbg", "phone", "email"};
    for (const char *word : personal) {
        if (name == QLatin1String(word))
            return true;
    }
    return false;
}

bool SecretColumns::isMasked(const QString &column)
{
    return isSecret(column) || isPersonal(column);
}

QJsonObject SecretColumns::masked(const QJsonObject &row)
{
    QJsonObject out = row;
    for (auto it = out.begin(); it != out.end(); ++it) {
        if (isMasked(it.key()) && !it.value().isNull())
            it.value() = maskText();
    }
    return out;
}

QVariantMap SecretColumns::masked(const QVariantMap &values)
{
    QVariantMap out = values;
    for (auto it = out.begin(); it != out.end(); ++it) {
        if (isMasked(it.key()) && it.value().isValid() && !it.value().isNull())
            it.value() = maskText();
    }
    return out;
}
