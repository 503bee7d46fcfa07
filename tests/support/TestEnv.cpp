#include "TestEnv.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QStringList>
#include <QUuid>

namespace TestEnv {

bool hasMysql() { return !qEnvironmentVariableIsEmpty("PELKARI_TEST_MYSQL_PORT"); }

QString mysqlHost()
{
    const QString host = qEnvironmentVariable("PELKARI_TEST_MYSQL_HOST");
    return host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
}

int mysqlPort() { return qEnvironmentVariableIntValue("PELKARI_TEST_MYSQL_PORT"); }

QString mysqlUser()
{
    const QString user = qEnvironmentVariable("PELKARI_TEST_MYSQL_USER");
    return user.isEmpty() ? QStringLiteral("root") : user;
}

QString mysqlPassword() { return qEnvironmentVariable("PELKARI_TEST_MYSQL_PASSWORD"); }

QStringList mariadbClientArgs(const QString &database)
{
    QStringList args{"--no-defaults", "--protocol=tcp", "-h", mysqlHost(), "-P", QString::number(mysqlPort()),
                     "-u", mysqlUser(), "--batch", "--skip-column-names"};
    if (!mysqlPassword().isEmpty())
        args << ("--password=" + mysqlPassword());
    if (!database.isEmpty())
        args << database;
    return args;
}

QString sourceDir() { return qEnvironmentVariable("PELKARI_SOURCE_DIR"); }
QString buildDir() { return qEnvironmentVariable("PELKARI_BUILD_DIR"); }

QString python()
{
    // Debian's python has the oracle modules (lxml, openpyxl, crcmod).
    return QStringLiteral("/usr/bin/python3");
}

QByteArray run(const QString &program, const QStringList &arguments, const QByteArray &input,
               int *exitCode, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        if (exitCode)
            *exitCode = -1;
        return QByteArray();
    }
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(timeoutMs);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

MysqlDatabase::MysqlDatabase(const QString &prefix)
{
    static QAtomicInt counter;
    m_name = QStringLiteral("%1_%2_%3_%4")
                 .arg(prefix)
                 .arg(QCoreApplication::applicationPid())
                 .arg(counter.fetchAndAddRelaxed(1))
                 .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    if (!hasMysql())
        return;
    int code = 0;
    run("mariadb", mariadbClientArgs(), QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8;").arg(m_name).toUtf8(), &code);
    m_valid = code == 0;
}

MysqlDatabase::~MysqlDatabase()
{
    if (m_valid)
        run("mariadb", mariadbClientArgs(), QStringLiteral("DROP DATABASE IF EXISTS `%1`;").arg(m_name).toUtf8());
}

} // namespace TestEnv
