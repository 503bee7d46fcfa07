/*
 * Gives typed access to a user row and keeps the shared session user. Loading the session user
 * emits changed(), and a handler attached at its creation passes the administrator bit on to
 * AdminRight.
 */
#include "User.h"

#include "AdminRight.h"

#include <QCryptographicHash>

User::User(QObject *parent)
    : QObject(parent)
{
    m_tableName = QStringLiteral("user");
}

// The user is created on the first call and lives as long as the program. The handler is connected
// before the pointer is handed out, so no change can slip past it.
User *User::current()
{
    static User *session = [] {
        auto *user = new User;
        user->setObjectName(QStringLiteral("SessionUser"));
        // The administration tools follow whoever is logged in.
        QObject::connect(user, &User::changed, user, [user] {
            AdminRight::setGranted(user->id() != 0 && user->isAdministrator());
        });
        return user;
    }();
    return session;
}

void User::load(int id)
{
    dbLoad(id);
    emit changed();
}

QString User::username() const
{
    return value(QStringLiteral("username")).toString();
}

QString User::password() const
{
    return m_password;
}

QString User::passwordHash() const
{
    return value(QStringLiteral("password_hash")).toString();
}

int User::flags() const
{
    return value(QStringLiteral("flags")).toInt();
}

bool User::isAdministrator() const
{
    return (flags() & Administrator) != 0;
}

QString User::hashPassword(const QString &password)
{
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Sets the in-memory password and the hash column together, so the two match.
void User::setPassword(QString pass)
{
    m_password = pass;
    setValue(QStringLiteral("password_hash"), hashPassword(pass));
}

void User::setUsername(QString user)
{
    setValue(QStringLiteral("username"), user);
}

// The setters above emit nothing; whoever changes values through them calls this to inform the
// listeners.
void User::notifyChanged()
{
    emit changed();
}
