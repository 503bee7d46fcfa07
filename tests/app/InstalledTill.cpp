#include "InstalledTill.h"

#include "Baza.h"
#include "SqlScript.h"

#include <QFile>
#include <QSqlDatabase>
#include <QStringList>

bool InstalledTill::install(const QString &file, const QString &scenario, const QVariantMap &answers)
{
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = file;
    return installHere(scenario, answers);
}

bool InstalledTill::installHere(const QString &scenario, const QVariantMap &answers)
{
    if (!Baza::instance()->database().isOpen())
        return false;
    const QString script = scriptText(Baza::dbType, scenario);
    if (script.isEmpty())
        return false;
    for (const SqlScript::Variable &v : SqlScript::variables(script))
        Baza::sqlVariables.insert(v.label, answers.value(v.label, v.defaultValue));
    const bool done = Baza::instance()->dbInitScenario(scenario);
    Baza::closeAllConnections();
    return done;
}

QString InstalledTill::scriptText(const QString &engine, const QString &scenario)
{
    QStringList texts;
    for (const QString &name : scenario.split(QLatin1Char(','))) {
        QFile script(QStringLiteral(":/sql/sql/") + engine + QLatin1Char('/') + name.trimmed() + QStringLiteral(".sql"));
        if (!script.open(QIODevice::ReadOnly))
            return QString();
        texts << QString::fromUtf8(script.readAll());
    }
    return texts.join(QStringLiteral(";\n"));
}

QVariantMap InstalledTill::offline()
{
    return {{QStringLiteral("Url za sinhronizaciju"), QStringLiteral("http://127.0.0.1:1/sync")},
            {QStringLiteral("Url za nove verzije"), QStringLiteral("http://127.0.0.1:1/update.php")},
            {QStringLiteral("Serijski port za fiskalni stampac"), QStringLiteral("/dev/pelkari-nema")}};
}
