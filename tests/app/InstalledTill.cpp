#include "InstalledTill.h"

#include "Baza.h"
#include "SqlScript.h"

#include <QFile>
#include <QSqlDatabase>

bool InstalledTill::install(const QString &file, const QString &scenario, const QVariantMap &answers)
{
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = file;
    if (!Baza::instance()->database().isOpen())
        return false;
    QFile script(QStringLiteral(":/sql/sql/QSQLITE/") + scenario + QStringLiteral(".sql"));
    if (!script.open(QIODevice::ReadOnly))
        return false;
    for (const SqlScript::Variable &v : SqlScript::variables(QString::fromUtf8(script.readAll())))
        Baza::sqlVariables.insert(v.label, answers.value(v.label, v.defaultValue));
    const bool done = Baza::instance()->dbInitScenario(scenario);
    Baza::closeAllConnections();
    return done;
}

QVariantMap InstalledTill::offline()
{
    return {{QStringLiteral("Url za sinhronizaciju"), QStringLiteral("http://127.0.0.1:1/sync")},
            {QStringLiteral("Url za nove verzije"), QStringLiteral("http://127.0.0.1:1/update.php")},
            {QStringLiteral("Serijski port za fiskalni stampac"), QStringLiteral("/dev/pelkari-nema")}};
}
