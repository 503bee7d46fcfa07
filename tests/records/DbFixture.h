#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace TestEnv {
class MysqlDatabase;
}
class QTemporaryDir;

// Points the database service at a scratch SQLite file or a scratch
// database on the test MariaDB, creates the test tables, and reads rows back
// through the engines' own command-line clients.
class DbFixture
{
public:
    enum Engine { Sqlite, Mysql };

    explicit DbFixture(Engine engine);
    ~DbFixture();

    // False (with the reason in error()) when the engine is not reachable.
    bool open();
    QString error() const { return m_error; }
    Engine engine() const { return m_engine; }
    bool isSqlite() const { return m_engine == Sqlite; }

    // Runs a statement on the main connection.
    bool exec(const QString &sql);
    // Empties the test tables and drops the failing trigger.
    bool reset();
    bool addFailingTrigger();

    // Rows of a query read by sqlite3 or mariadb, one line per row, columns
    // separated by '|'; NULL reads as "NULL".
    QStringList cli(const QString &sql) const;

    // The time zone every test runs in: one hour ahead of UTC in winter,
    // two in summer.
    static void pinTimeZone();

private:
    Engine m_engine;
    QString m_error;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestEnv::MysqlDatabase> m_mysql;
    QString m_file;
};
