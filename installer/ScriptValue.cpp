#include "ScriptValue.h"

#include "Baza.h"

QString ScriptValue::text(const QString &value)
{
    QString escaped = value;
    // MySQL also reads a backslash inside a literal as an escape.
    if (Baza::dbType == QLatin1String("QMYSQL"))
        escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return escaped;
}

QString ScriptValue::property(const QString &value)
{
    QString encoded = value;
    encoded.replace(QLatin1Char('%'), QLatin1String("%25"));
    return text(encoded);
}
