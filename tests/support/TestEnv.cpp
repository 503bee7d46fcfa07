/*
 * Reads the test server's address and the tree folders from the environment and starts outside
 * programs through QProcess. The server settings go from the small getters through
 * mariadbClientArgs() into run(), which MysqlDatabase uses to create and drop its database. A
 * missing file, or a program that does not start, ends in referenceUnreachable(), which makes it a
 * failure of the running test. The environment is read again at each lookup, so a change to it
 * takes effect at once.
 */
#include "TestEnv.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTest>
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
    // --no-defaults has to stay first, because the client honours it only as its first argument;
    // it keeps option files on the machine out of the tests. TCP is forced because the client
    // would otherwise use the Unix socket for the host "localhost" and ignore the port.
    QStringList args{"--no-defaults", "--protocol=tcp", "-h", mysqlHost(), "-P", QString::number(mysqlPort()),
                     "-u", mysqlUser(), "--batch", "--skip-column-names"};
    if (!mysqlPassword().isEmpty())
        args << ("--password=" + mysqlPassword());
    if (!database.isEmpty())
        args << database;
    return args;
}

namespace {

QString treeDir(const char *variable, const char *ofThisBuild)
{
    // An unset and an empty variable both read as an empty string, so either one falls back to the
    // folder compiled into the test.
    const QString given = qEnvironmentVariable(variable);
    return given.isEmpty() ? QString::fromUtf8(ofThisBuild) : given;
}

QString existingFile(const QString &tree, const QString &treeName, const QString &relative)
{
    const QString path = tree + QLatin1Char('/') + relative;
    if (!QFileInfo::exists(path))
        referenceUnreachable(QStringLiteral("%1 is missing: no such file in the %2 tree %3").arg(relative, treeName, tree));
    return path;
}

} // namespace

QString sourceDir() { return treeDir("PELKARI_SOURCE_DIR", PELKARI_TEST_SOURCE_DIR); }
QString buildDir() { return treeDir("PELKARI_BUILD_DIR", PELKARI_TEST_BUILD_DIR); }

QString sourceFile(const QString &relative) { return existingFile(sourceDir(), QStringLiteral("source"), relative); }
QString buildFile(const QString &relative) { return existingFile(buildDir(), QStringLiteral("build"), relative); }

void referenceUnreachable(const QString &reason)
{
    const QByteArray text = QStringLiteral("Reference not reached: %1").arg(reason).toUtf8();
    // The failure is reported at this file and line, not at the caller's, so the reason itself has
    // to name what was looked for.
    if (QTest::currentTestFunction())
        QTest::qFail(text.constData(), __FILE__, __LINE__);
    else
        qWarning("%s", text.constData());
}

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
        referenceUnreachable(QStringLiteral("%1 cannot be started: %2").arg(program, process.errorString()));
        if (exitCode)
            *exitCode = -1;
        return QByteArray();
    }
    if (!input.isEmpty())
        process.write(input);
    // Tells the program that its input has ended; without it a client that reads standard input to
    // the end would sit there until the timeout.
    process.closeWriteChannel();
    process.waitForFinished(timeoutMs);
    // A crash gives -1, the same value as a program that never started.
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

QByteArray runSqlite(const QStringList &arguments, const QByteArray &input, int *exitCode)
{
    // The program's own wait (Qt's SQLite driver waits 5 s).
    const QStringList wait{QStringLiteral("-cmd"), QStringLiteral(".timeout 5000")};
    // -cmd runs before the client reads its standard input, so the timeout is already in force for
    // the caller's first statement.
    return run(QStringLiteral("sqlite3"), wait + arguments, input, exitCode);
}

bool runReference(const QString &script, const QStringList &arguments, const QByteArray &input, QByteArray *output)
{
    // Cleared first, so an early return leaves no output of a former run behind. After a bad exit
    // code it still holds what the script printed.
    output->clear();
    const QString path = sourceFile(script);
    // sourceFile() has already failed the test here but returns the path all the same, so the
    // check is repeated to stop before python starts.
    if (!QFileInfo::exists(path))
        return false;
    QProcess process;
    process.start(python(), QStringList{path} + arguments);
    if (!process.waitForStarted(10000)) {
        referenceUnreachable(QStringLiteral("%1: %2 cannot be started: %3").arg(script, python(), process.errorString()));
        return false;
    }
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        // kill() does not wait, so the process gets up to three seconds to go before the failure
        // is reported.
        process.kill();
        process.waitForFinished(3000);
        referenceUnreachable(script + QStringLiteral(" did not end within two minutes"));
        return false;
    }
    *output = process.readAllStandardOutput();
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    referenceUnreachable(QStringLiteral("%1 ended with exit code %2: %3")
                             .arg(script)
                             .arg(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1)
                             .arg(QString::fromUtf8(process.readAllStandardError()).trimmed()));
    return false;
}

MysqlDatabase::MysqlDatabase(const QString &prefix)
{
    static QAtomicInt counter;
    // Process id, counter and random digits keep the names apart between objects and between test
    // processes that share a server: the first object with prefix t in process 4711 gets t_4711_0_
    // and eight hex digits. The name is set even without a server, so only isValid() tells whether
    // the database exists.
    m_name = QStringLiteral("%1_%2_%3_%4")
                 .arg(prefix)
                 .arg(QCoreApplication::applicationPid())
                 .arg(counter.fetchAndAddRelaxed(1))
                 .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    if (!hasMysql())
        return;
    int code = 0;
    // No database is named in the arguments, since this one does not exist yet; the statement
    // itself goes in through standard input.
    run("mariadb", mariadbClientArgs(), QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8;").arg(m_name).toUtf8(), &code);
    m_valid = code == 0;
}

MysqlDatabase::~MysqlDatabase()
{
    if (m_valid)
        run("mariadb", mariadbClientArgs(), QStringLiteral("DROP DATABASE IF EXISTS `%1`;").arg(m_name).toUtf8());
}

} // namespace TestEnv
