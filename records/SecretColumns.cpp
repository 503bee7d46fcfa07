/*
 * Decides from names alone which values must be hidden, and replaces those values in copies of
 * rows. Both masked() overloads test each key through isMasked, which joins the secret and the
 * personal names. Object properties take a separate path that also consults the class's own
 * declaration.
 */
#include "SecretColumns.h"

#include <QMetaClassInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <QStringList>

bool SecretColumns::isSecret(const QString &column)
{
    // Lowered first, because the words are lower case and the separator pattern below would take
    // capitals for separators.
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
        // Compares the whole name: "Phone" matches, "phone_type" does not.
        if (name == QLatin1String(word))
            return true;
    }
    return false;
}

bool SecretColumns::isMasked(const QString &column)
{
    return isSecret(column) || isPersonal(column);
}

bool SecretColumns::isSecretProperty(const QObject *object, const QString &property)
{
    if (isSecret(property))
        return true;
    if (!object)
        return false;
    const QMetaObject *meta = object->metaObject();
    // Counting from 0 takes in the class infos of base classes too, so a subclass adds to an
    // inherited list instead of replacing it.
    for (int i = 0; i < meta->classInfoCount(); ++i) {
        const QMetaClassInfo info = meta->classInfo(i);
        if (qstrcmp(info.name(), "secretProperties") != 0)
            continue;
        const QStringList listed = QString::fromLatin1(info.value()).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &name : listed) {
            // Spaces around the commas are allowed, but case must match, unlike in isSecret.
            if (name.trimmed() == property)
                return true;
        }
    }
    return false;
}

QJsonObject SecretColumns::masked(const QJsonObject &row)
{
    QJsonObject out = row;
    // The non-const begin() detaches the copy, so the caller's row keeps its values.
    for (auto it = out.begin(); it != out.end(); ++it) {
        // A null stays null, so the output still shows that nothing was stored; an empty string is
        // masked.
        if (isMasked(it.key()) && !it.value().isNull())
            it.value() = maskText();
    }
    return out;
}

QVariantMap SecretColumns::masked(const QVariantMap &values)
{
    QVariantMap out = values;
    for (auto it = out.begin(); it != out.end(); ++it) {
        // Typed nulls are kept as well; a masked value becomes a string whatever its type was.
        if (isMasked(it.key()) && it.value().isValid() && !it.value().isNull())
            it.value() = maskText();
    }
    return out;
}
