#pragma once

#include <QString>
#include <QtGlobal>

// One user's data as the user administration edits it, with the three
// statements that store it in table "user".
struct UserInfo
{
    int id = 0;
    QString username;
    // As typed in the form; after a row is selected, the stored hash.
    QString password;
    QString passwordHash;
    bool active = false;
    bool visible = false;
    qint64 flags = 0;

    // Why the last statement failed (empty after a success).
    QString lastError;

    // Inserts a new user with the hash of the typed password; sets id.
    bool insert();
    // Writes the form's values to the row of id; a password that differs
    // from the stored hash is a new one and is hashed.
    bool update();
    // Deletes the row of id.
    bool remove();

    // Whether the password field still shows the selected user's hash.
    bool passwordIsStoredHash() const { return !passwordHash.isEmpty() && password == passwordHash; }

private:
    bool fail(const QString &error, const QString &statement);
    // Did the update or delete find its row?
    bool rowExists() const;
};
