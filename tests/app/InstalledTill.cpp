/*
 * Prepares a database for the program by running scenario scripts from the resources, either into
 * an SQLite file or into a test MariaDB database, and then starts the program. The chosen engine,
 * database name and script variables live in Baza's static members, so an installation sets them
 * before start(), which takes no database argument. Rows are added and read through command-line
 * clients in place of Baza's connection, with failures reported by exit code.
 */
#include "InstalledTill.h"

#include "Baza.h"
#include "DbFixture.h"
#include "LoginAnswer.h"
#include "MainApp.h"
#include "SqlScript.h"
#include "TestEnv.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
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
    // One script that cannot be opened makes the whole text empty, so a list with a wrong name
    // fails before any statement runs.
    const QString script = scriptText(Baza::dbType, scenario);
    if (script.isEmpty())
        return false;
    // Answers are matched by exact label and fall back to the script's default; an answer whose
    // label no script declares is ignored.
    for (const SqlScript::Variable &v : SqlScript::variables(script))
        Baza::sqlVariables.insert(v.label, answers.value(v.label, v.defaultValue));
    // Every statement of a standard installation goes in.
    const SqlScriptRun run = Baza::instance()->runScenario(scenario);
    if (!run.clean())
        qWarning() << "scenario" << scenario << run.summary();
    Baza::closeAllConnections();
    return run.clean();
}

bool InstalledTill::installOn(TestEnv::MysqlDatabase *mysql, const QString &file, const QString &scenario,
                              const QVariantMap &answers)
{
    if (mysql) {
        if (!mysql->isValid())
            return false;
        DbFixture::useMysqlServer(mysql->name(), TestEnv::mysqlUser(), TestEnv::mysqlPassword());
        // The base script must succeed first, otherwise the && skips the scenario; `file` plays no
        // part on this engine.
        return Baza::instance()->dbExecFile(QStringLiteral(":/sql/sql/QMYSQL.sql")) && installHere(scenario, answers);
    }
    // SQLite creates a missing file but not its missing directory.
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!install(file, scenario, answers))
        return false;
    Baza::closeAllConnections();
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = file;
    return true;
}

QStringList InstalledTill::rowsOn(TestEnv::MysqlDatabase *mysql, const QString &file, const QString &query)
{
    if (!mysql)
        return rows(file, query);
    int code = -1;
    const QByteArray out =
        TestEnv::run(QStringLiteral("mariadb"), TestEnv::mariadbClientArgs(mysql->name()), query.toUtf8(), &code);
    if (code != 0)
        return {QStringLiteral("mariadb failed")};
    // Tabs become bars so both engines give rows of the same form: "1\tKafa" reads "1|Kafa".
    return QString::fromUtf8(out).replace(QLatin1Char('\t'), QLatin1Char('|')).split(QLatin1Char('\n'),
                                                                                    Qt::SkipEmptyParts);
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
    // The separator ends a script whose last statement lacks its semicolon, so it cannot run into
    // the next script.
    return texts.join(QStringLiteral(";\n"));
}

QVariantMap InstalledTill::offline()
{
    return {{QStringLiteral("Url za sinhronizaciju"), QStringLiteral("http://127.0.0.1:1/sync")},
            {QStringLiteral("Url za nove verzije"), QStringLiteral("http://127.0.0.1:1/update.php")},
            {QStringLiteral("Serijski port za fiskalni stampac"), QStringLiteral("/dev/pelkari-nema")}};
}

const char *const InstalledTill::readmeRows = R"(
INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'PDV 21%', 21, 0);
INSERT INTO item (id, type_id, tax_id, code, name, price, measure) VALUES (1, 1, 1, '1001', 'Kafa', 1.50, 'kom');
)";

bool InstalledTill::addRows(const QString &file, const QByteArray &sql)
{
    int code = -1;
    TestEnv::runSqlite({file}, sql, &code);
    return code == 0;
}

QStringList InstalledTill::rows(const QString &file, const QString &query)
{
    int code = -1;
    const QByteArray out =
        TestEnv::runSqlite({QStringLiteral("-separator"), QStringLiteral("|"), file}, query.toUtf8(), &code);
    // A row whose only column is NULL or empty prints as a blank line and is dropped, while a
    // failure gives one text row and so differs from an empty result.
    return code == 0 ? QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                     : QStringList{QStringLiteral("sqlite3 failed")};
}

QString InstalledTill::start()
{
    LoginAnswer::login(QStringLiteral("admin"), QStringLiteral("vretz"));
    // Not deleted here, so the program's objects outlive this call.
    auto *app = new MainApp;
    app->init();
    return app->property("error").toString();
}
