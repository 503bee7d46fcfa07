#pragma once

#include "Record.h"

#include <QObject>
#include <QString>

// A row of table "user": a person who may work at a till. One process-wide
// User stands for the session user (current()); the user model holds the
// others.
class User : public QObject, public Record
{
    Q_OBJECT
    Q_INTERFACES(Record)

public:
    // Bits of column `flags`.
    enum Right {
        // May open the administration tools.
        Administrator = 1
    };

    explicit User(QObject *parent = nullptr);

    // The session user: id 0 until the first successful load.
    static User *current();

    // Loads the row with that id and announces it, found or not.
    void load(int id);

    QString username() const;
    // The plain password, kept in memory only (never a column).
    QString password() const;
    QString passwordHash() const;
    int flags() const;
    bool isAdministrator() const;

    // 32 lowercase hexadecimal digits of the MD5 of the text's UTF-8 bytes:
    // the form the login, the administration and the seeding all store.
    static QString hashPassword(const QString &password);

signals:
    void changed();

public slots:
    void setPassword(QString pass);
    void setUsername(QString user);
    void notifyChanged();

private:
    QString m_password;
};
