#pragma once

#include "DbFixture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopedPointer>
#include <QStringList>

// A fresh database with the program's own schema (SQLite file or scratch
// MariaDB database), the schema cache read from it, and no process-wide
// master-data model left from an earlier test.
class MasterFixture
{
public:
    explicit MasterFixture(DbFixture::Engine engine);
    ~MasterFixture();
    MasterFixture(const MasterFixture &) = delete;
    MasterFixture &operator=(const MasterFixture &) = delete;

    bool isValid() const { return m_valid; }
    bool isSqlite() const { return m_db->engine() == DbFixture::Sqlite; }
    // Runs statements (";"-separated) on the program's connection.
    bool exec(const QString &sql);
    // Runs one statement that may hold ";" itself (a trigger).
    bool execOne(const QString &sql);
    // Rows read back by the engine's own client, columns joined by "|",
    // NULL as "NULL".
    QStringList cli(const QString &sql) const;
    QString error() const { return m_error; }
    // An SQL expression of a number as a whole number, so that both
    // clients print it alike ("ROUND(price * 100)" → 150).
    QString whole(const QString &expression) const;
    // A local date-time as the engine keeps it, as its client prints it:
    // "2026-03-01T09:15:30Z" on SQLite, "2026-03-01 09:15:30" (UTC) on
    // MariaDB. Rows a test writes by hand and stored values it reads back
    // take this form, so that the test passes in any time zone.
    QString stored(const QDateTime &local) const;
    // The same, quoted as an SQL literal.
    QString storedLiteral(const QDateTime &local) const;

    // Deletes every process-wide master-data model.
    static void resetModels();

private:
    QScopedPointer<DbFixture> m_db;
    bool m_valid = false;
    QString m_error;
};

// Objects of a server array, written inline: {"id": 1, "name": "x"}.
QJsonArray jsonArray(const char *json);

#define MASTER_FIXTURE(var)                                                   \
    if (DbFixture::engineOfRow() == DbFixture::Mysql)                         \
        REQUIRE_MYSQL();                                                      \
    MasterFixture var(DbFixture::engineOfRow());                              \
    QVERIFY2(var.isValid(), qPrintable(var.error()))
