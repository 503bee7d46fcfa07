#pragma once

#include "DbFixture.h"
#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QScopedPointer>
#include <QString>
#include <QStringList>

// A small shop schema for the administration screens, made by the outside
// client: items in collections, their property, graph, history and
// translation companions, subjects with some companions, and taxes with
// none (only look-alikes). MariaDB declares the foreign keys.
class AdminDbFixture
{
public:
    using Engine = DbFixture::Engine;
    static constexpr Engine Sqlite = DbFixture::Sqlite;
    static constexpr Engine Mysql = DbFixture::Mysql;

    explicit AdminDbFixture(Engine engine);
    ~AdminDbFixture();
    AdminDbFixture(const AdminDbFixture &) = delete;
    AdminDbFixture &operator=(const AdminDbFixture &) = delete;

    bool isValid() const { return m_valid; }
    Engine engine() const { return m_engine; }
    // Rows of a query run by the outside client, columns tab separated,
    // NULL as "NULL".
    QStringList clientRows(const QString &sql) const;
    bool clientExec(const QString &sql) const;

    static void addEngineRows() { DbFixture::addEngineRows(); }
    static Engine engineOfRow() { return DbFixture::engineOfRow(); }

private:
    static void forgetConnections();

    Engine m_engine;
    bool m_valid = false;
    TempWorkDir m_dir;
    QScopedPointer<TestEnv::MysqlDatabase> m_mysql;
    QString m_sqliteFile;
};

#define ADMIN_FIXTURE(var)                                                    \
    if (AdminDbFixture::engineOfRow() == AdminDbFixture::Mysql)               \
        REQUIRE_MYSQL();                                                      \
    AdminDbFixture var(AdminDbFixture::engineOfRow());                        \
    QVERIFY(var.isValid())
