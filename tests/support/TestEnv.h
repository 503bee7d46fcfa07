#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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

// The trees of the build the test belongs to: PELKARI_SOURCE_DIR and
// PELKARI_BUILD_DIR when the environment gives them (the test command
// does), otherwise the folders this build was made from and into, so a test
// run on its own finds its files too.
QString sourceDir();
QString buildDir();
// A file of the source or the build tree that the test needs: a reference
// model, a fixture, a peer's script, the program. A missing one fails the
// running test, naming the file and the tree it was looked for in, before
// anything is compared with nothing. The path is returned either way.
QString sourceFile(const QString &relative);
QString buildFile(const QString &relative);
// Fails the running test with the reason a reference of it (a model, a
// server, a tool) could not be reached; the test goes on to its own checks,
// which then fail after this reason. Outside a test function it warns.
void referenceUnreachable(const QString &reason);
QString python();

// Runs a program and returns its standard output; exit code in *exitCode.
// A program that cannot be started at all is a reference out of reach (see
// referenceUnreachable); its exit code is -1.
QByteArray run(const QString &program, const QStringList &arguments,
               const QByteArray &input = QByteArray(), int *exitCode = nullptr,
               int timeoutMs = 60000);

// Runs the sqlite3 command line client as another program beside the till
// would: with a busy timeout. Without one, a read fails at once while a
// connection of the program closes (SQLite takes the file's lock for a
// moment then, to see whether it was the last one).
QByteArray runSqlite(const QStringList &arguments, const QByteArray &input = QByteArray(), int *exitCode = nullptr);

// Runs a python script of the source tree that the test takes as its
// reference (a model of the same rules, an oracle of a device's frames)
// and hands back its standard output. False when the reference did not run
// to a good end: the script missing, python missing, or an exit code other
// than 0; the running test has then failed with that reason and the script's
// standard error, and the caller returns before it compares anything.
bool runReference(const QString &script, const QStringList &arguments, const QByteArray &input, QByteArray *output);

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
