#pragma once

#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QScopedPointer>
#include <QSqlDatabase>
#include <QString>

// Points Baza at a fresh database for one test: an SQLite file in a temporary
// folder, or a scratch database on the test MariaDB; it holds the schema, or
// only what a given script makes.
class DbFixture
{
public:
    enum Engine { Sqlite, Mysql };

    explicit DbFixture(Engine engine);
    // A database holding only what `script` makes, run by the engine's own
    // command line client before Baza opens it (the older layouts the
    // upgrade starts from); an empty script leaves it without any table.
    DbFixture(Engine engine, const QByteArray &script);
    ~DbFixture();
    DbFixture(const DbFixture &) = delete;
    DbFixture &operator=(const DbFixture &) = delete;

    bool isValid() const { return m_valid; }
    Engine engine() const { return m_engine; }
    // The database name (SQLite: file path).
    QString name() const;
    QSqlDatabase db() const;
    // Rows of a query run by the outside client (sqlite3 or mariadb), tab separated.
    QStringList clientRows(const QString &sql) const;

    // Sets the connection settings for the test server with the given user.
    static void useMysqlServer(const QString &database, const QString &user, const QString &password);
    // Forgets every connection the main thread holds.
    static void dropConnections();
    // Adds the "sqlite"/"mysql" rows to a data-driven test.
    static void addEngineRows();
    static Engine engineOfRow();

private:
    Engine m_engine;
    bool m_valid = false;
    TempWorkDir m_dir;
    QScopedPointer<TestEnv::MysqlDatabase> m_mysql;
    QString m_sqliteFile;
};

// Opens the fixture of the current data row, skipping MariaDB rows without a server.
#define ENGINE_FIXTURE(var)                                                   \
    if (DbFixture::engineOfRow() == DbFixture::Mysql)                         \
        REQUIRE_MYSQL();                                                      \
    DbFixture var(DbFixture::engineOfRow());                                  \
    QVERIFY(var.isValid())
