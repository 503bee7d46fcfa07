/*
 * Stores the user administration's edits in table "user" by insert, update and delete. Each
 * statement clears lastError first and leaves through fail() when it goes wrong, so a caller gets
 * false together with the reason. The password field does double duty, holding either typed text
 * or the stored hash, and its comparison with passwordHash decides which it is.
 */
#include "UserInfo.h"

#include "Baza.h"
#include "User.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

// Answers false so that callers can write "return fail(...)". The statement goes to the log only,
// not into lastError.
bool UserInfo::fail(const QString &error, const QString &statement)
{
    lastError = error;
    qCritical().noquote() << error;
    qWarning().noquote() << statement;
    return false;
}

// Lets update() tell an unchanged row from a missing one. A probe that itself fails counts as
// missing.
bool UserInfo::rowExists() const
{
    QSqlQuery probe = sqlQuery(Baza::instance()->database());
    probe.prepare(QStringLiteral("SELECT 1 FROM user WHERE id = ?"));
    probe.addBindValue(id);
    return execQuery(probe) && probe.next();
}

bool UserInfo::insert()
{
    lastError.clear();
    // The digest shown for a selected user is no password: copying it
    // would give the new user a password nobody knows.
    if (passwordIsStoredHash())
        return fail(QStringLiteral("Novi korisnik %1 nije dodat: unesite lozinku").arg(username),
                    QStringLiteral("INSERT INTO user"));
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.prepare(QStringLiteral("INSERT INTO user(username, password_hash, visible, active, flags)"
                                 "VALUES(:pUser, :pHash, :pVis, :pAct, :pFlag)"));
    query.bindValue(QStringLiteral(":pUser"), username);
    query.bindValue(QStringLiteral(":pHash"), User::hashPassword(password));
    query.bindValue(QStringLiteral(":pAct"), active ? 1 : 0);
    query.bindValue(QStringLiteral(":pVis"), visible ? 1 : 0);
    query.bindValue(QStringLiteral(":pFlag"), int(flags));
    if (!execQuery(query))
        return fail(query.lastError().text(), query.lastQuery());
    qCritical().noquote() << QStringLiteral("Novi korisnik: ") + username;
    // The new key is put into id, so a following update() or remove() addresses the inserted row.
    id = query.lastInsertId().toInt();
    return true;
}

bool UserInfo::update()
{
    lastError.clear();
    // A selected user has the hash in both fields, so the untouched form writes it back as it was.
    // Typed text differs and is hashed, after which both fields hold the new digest. That keeps a
    // second update(), or a retry after a failed statement, from hashing the digest again.
    if (password != passwordHash) {
        passwordHash = User::hashPassword(password);
        password = passwordHash;
    }
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.prepare(QStringLiteral("UPDATE user SET `username` = :pKor, `active` = :pAct, visible = :pVid, "
                                 "`password_hash` = :pLoz, flags = :pPra WHERE id = :pIDK"));
    query.bindValue(QStringLiteral(":pKor"), username);
    query.bindValue(QStringLiteral(":pAct"), active ? 1 : 0);
    query.bindValue(QStringLiteral(":pVid"), visible ? 1 : 0);
    query.bindValue(QStringLiteral(":pLoz"), password);
    query.bindValue(QStringLiteral(":pPra"), int(flags));
    query.bindValue(QStringLiteral(":pIDK"), id);
    if (!execQuery(query))
        return fail(query.lastError().text(), query.lastQuery());
    // MySQL counts changed rows: an update that changes nothing reports 0.
    if (query.numRowsAffected() <= 0 && !rowExists())
        return fail(QStringLiteral("Korisnik %1 (id %2) nije pronadjen, podaci nisu promijenjeni").arg(username, QString::number(id)),
                    query.lastQuery());
    qCritical().noquote() << QStringLiteral("Promijenjeni podaci za korisnika: ") + username;
    return true;
}

bool UserInfo::remove()
{
    lastError.clear();
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.prepare(QStringLiteral("DELETE from user where id = :pIDK"));
    query.bindValue(QStringLiteral(":pIDK"), id);
    if (!execQuery(query))
        return fail(query.lastError().text(), query.lastQuery());
    // Needs no rowExists(), unlike update(): a delete that found its row counts it, so 0 can only
    // mean there was none.
    if (query.numRowsAffected() <= 0)
        return fail(QStringLiteral("Korisnik %1 (id %2) nije pronadjen, nije obrisan").arg(username, QString::number(id)),
                    query.lastQuery());
    qCritical().noquote() << QStringLiteral("Obrisan korisnik: ") + username;
    return true;
}
