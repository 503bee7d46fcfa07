#pragma once

#include "DbFixture.h"

#include <QString>
#include <QVariant>

// A fresh database (SQLite file or scratch MariaDB database with the
// schema) for the users and shifts, with the process-wide session user,
// current shift and administrator right set back to nobody.
class UsersFixture
{
public:
    explicit UsersFixture(DbFixture::Engine engine);
    ~UsersFixture();
    UsersFixture(const UsersFixture &) = delete;
    UsersFixture &operator=(const UsersFixture &) = delete;

    bool isValid() const { return m_db.isValid(); }
    DbFixture &db() { return m_db; }

    // Adds a user by SQL; the hash comes from python's hashlib over the
    // password's UTF-8 bytes. Returns the new id (0 on failure).
    int addUser(const QString &username, const QString &password, int flags = 0, bool active = true,
                bool visible = true, const QString &name = QString());
    // Adds a shift row; returns its id.
    int addShift(int userId, const QString &till = QString(), bool open = true, int activeUserId = -1);

    bool exec(const QString &sql);
    // The first column of the first row, read by the outside client.
    QString clientValue(const QString &sql) const;

    // The user model reads the table again.
    static void reloadUsers();
    // Forgets the current shift's row, so the next request loads again.
    static void forgetCurrentShift();

    static QString md5(const QString &text);

private:
    DbFixture m_db;
};

#define USERS_FIXTURE(var)                                                    \
    if (DbFixture::engineOfRow() == DbFixture::Mysql)                         \
        REQUIRE_MYSQL();                                                      \
    UsersFixture var(DbFixture::engineOfRow());                               \
    QVERIFY(var.isValid())
