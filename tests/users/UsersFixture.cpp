/*
 * Opens a test database and puts users and shifts into it by plain SQL, so that tests can compare
 * the program's behaviour with rows it did not write itself. The session user, the current shift
 * and the administrator right are process-wide, so they are reset both on construction and on
 * destruction. Rows are written through the program's own connection, while checks can read them
 * back through a separate client. A failed statement is logged and shows in the return value.
 */
#include "UsersFixture.h"

#include "AdminRight.h"
#include "Baza.h"
#include "Record.h"
#include "Shift.h"
#include "User.h"
#include "UserModel.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

UsersFixture::UsersFixture(DbFixture::Engine engine)
    : m_db(engine)
{
    Record::clearColumnCache();
    User *session = User::current();
    session->clearValues();
    session->setState(Record::New);
    AdminRight::setGranted(false);
    forgetCurrentShift();
}

UsersFixture::~UsersFixture()
{
    // This body runs before m_db is destroyed, so the shared state is dropped while the database
    // still exists.
    forgetCurrentShift();
    User::current()->clearValues();
    AdminRight::setGranted(false);
}

void UsersFixture::forgetCurrentShift()
{
    Shift::forgetCurrent();
}

void UsersFixture::reloadUsers()
{
    UserModel::instance()->load();
}

QString UsersFixture::md5(const QString &text)
{
    // A separate process computes the digest, so it can check the program's own hashing. The text
    // goes in through stdin and needs no quoting; a non-zero exit code gives an empty string.
    int code = -1;
    const QByteArray out = TestEnv::run(TestEnv::python(),
                                        {QStringLiteral("-c"),
                                         QStringLiteral("import hashlib,sys; "
                                                        "print(hashlib.md5(sys.stdin.buffer.read()).hexdigest())")},
                                        text.toUtf8(), &code);
    return code == 0 ? QString::fromLatin1(out.trimmed()) : QString();
}

int UsersFixture::addUser(const QString &username, const QString &password, int flags, bool active, bool visible,
                          const QString &name)
{
    QSqlQuery query(Baza::instance()->database());
    query.prepare(QStringLiteral("INSERT INTO user (username, password_hash, flags, active, visible, name) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"));
    query.addBindValue(username);
    query.addBindValue(md5(password));
    query.addBindValue(flags);
    query.addBindValue(active ? 1 : 0);
    query.addBindValue(visible ? 1 : 0);
    query.addBindValue(name.isEmpty() ? QVariant(QVariant::String) : QVariant(name));
    if (!query.exec()) {
        qWarning() << "addUser" << query.lastError().text();
        return 0;
    }
    return query.lastInsertId().toInt();
}

int UsersFixture::addShift(int userId, const QString &till, bool open, int activeUserId)
{
    QSqlQuery query(Baza::instance()->database());
    query.prepare(QStringLiteral("INSERT INTO shift (user_id, active_user_id, `start`, `end`, till, remote_version) "
                                 "VALUES (?, ?, ?, ?, ?, 7)"));
    query.addBindValue(userId);
    // A negative id takes the shift's owner and 0 stores NULL: addShift(5) makes user 5 active,
    // addShift(5, till, true, 0) nobody.
    query.addBindValue(activeUserId < 0 ? userId : (activeUserId == 0 ? QVariant(QVariant::Int) : activeUserId));
    query.addBindValue(QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
    query.addBindValue(open ? QVariant(QVariant::DateTime) : QVariant(QDateTime(QDate(2024, 3, 1), QTime(16, 0))));
    query.addBindValue(till.isEmpty() ? QVariant(QVariant::String) : QVariant(till));
    if (!query.exec()) {
        qWarning() << "addShift" << query.lastError().text();
        return 0;
    }
    return query.lastInsertId().toInt();
}

bool UsersFixture::exec(const QString &sql)
{
    QSqlQuery query(Baza::instance()->database());
    if (query.exec(sql))
        return true;
    qWarning() << sql << query.lastError().text();
    return false;
}

QString UsersFixture::clientValue(const QString &sql) const
{
    const QStringList rows = m_db.clientRows(sql);
    // Columns are split at tabs, so a row of 5, tab, ana gives "5". No row gives an empty string,
    // just as an empty first column does.
    return rows.isEmpty() ? QString() : rows.first().section(QLatin1Char('\t'), 0, 0);
}
