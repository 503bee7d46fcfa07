#pragma once

#include <QString>

// Where the test command's helpers live: the throw-away MariaDB server,
// the source and build trees, and the python used as an outside oracle.
namespace TestEnv {

bool hasMysql();
QString mysqlHost();
int mysqlPort();
QString mysqlUser();
QString mysqlPassword();
// Arguments for the mariadb command line client, ready for QProcess.
QStringList mariadbClientArgs(const QString &database = QString());

QString sourceDir();
QString buildDir();
QString python();

// Runs a program and returns its standard output; exit code in *exitCode.
QByteArray run(const QString &program, const QStringList &arguments,
               const QByteArray &input = QByteArray(), int *exitCode = nullptr,
               int timeoutMs = 60000);

// A database created on the test server for one test and dropped after it.
class MysqlDatabase
{
public:
    explicit MysqlDatabase(const QString &prefix = QStringLiteral("t"));
    ~MysqlDatabase();
    MysqlDatabase(const MysqlDatabase &) = delete;
    MysqlDatabase &operator=(const MysqlDatabase &) = delete;
    QString name() const { return m_name; }
    bool isValid() const { return m_valid; }

private:
    QString m_name;
    bool m_valid = false;
};

} // namespace TestEnv

// Skips the current test when the test command gave no MariaDB server.
#define REQUIRE_MYSQL()                                                        \
    do {                                                                       \
        if (!TestEnv::hasMysql())                                              \
            QSKIP("PELKARI_TEST_MYSQL_PORT is not set: no MariaDB test server"); \
    } while (0)
