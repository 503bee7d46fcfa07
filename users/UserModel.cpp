/*
 * Keeps the user table in memory as one shared model. The first call of instance() loads it, and
 * load() seeds an empty table and reads it again. Rows from the server come in through update(),
 * which turns them into User records and hands them to the merge of the base class. Both ways end
 * in the index by id that byId() and the views read.
 */
#include "UserModel.h"

#include "Baza.h"

#include <QDebug>
#include <QJsonObject>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

// The order in each row is login name, settings key, fallback for a missing key. The array size is
// also fixed in the header, so a new entry changes both.
const UserModel::DefaultUser UserModel::defaultUsers[2] = {
    {"pelkari", "users/pelkariPassword", "plunvex"},
    {"admin", "users/adminPassword", "vretz"},
};

UserModel::UserModel(QObject *parent)
    : SyncTableTemplate<User>(parent)
{
    setObjectName(QStringLiteral("UserModel"));
}

UserModel *UserModel::instance()
{
    // The model is loaded inside the initializer, so no caller gets it before the first read has
    // been tried. Code run by load() must not call instance(), or the initialization would enter
    // itself.
    static UserModel *model = [] {
        auto *m = new UserModel;
        m->load();
        return m;
    }();
    return model;
}

void UserModel::load()
{
    qDebug() << objectName() << QStringLiteral("Učitavanje korisnika...");
    int rowsRead = 0;
    // A failed read is kept apart from an empty table: only a query that worked and gave no rows
    // leads to the default users.
    if (!readTable(&rowsRead) || rowsRead != 0)
        return;
    qDebug() << objectName() << "Kreiranje root korisnika";
    createDefaultUsers();
    // The new users are looked up by id (the shift's active user): read
    // them in now rather than after the next merge.
    readTable(&rowsRead);
}

bool UserModel::readTable(int *rowsRead)
{
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    // The rows are walked once from first to last, so the driver need not keep them for stepping
    // back.
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT * FROM user"))) {
        qCritical() << objectName() << "Greska ucitavanja korisnika iz baze" << query.lastError().text();
        return false;
    }
    QMap<int, Record *> index;
    while (query.next()) {
        auto *user = new User;
        user->fromSqlRecord(query.record());
        index.insert(user->id(), user);
    }
    *rowsRead = index.size();
    // The index is handed over only after the whole result is read. A failed query returns earlier
    // and leaves the present rows and *rowsRead as they were.
    resetToIndex(index);
    return true;
}

void UserModel::createDefaultUsers()
{
    // The hash is made here rather than by the database's MD5(), which
    // SQLite lacks, and from the UTF-8 bytes, as the login makes it.
    QSettings settings(QStringLiteral("./data/settings.ini"), QSettings::IniFormat);
    for (const DefaultUser &seed : defaultUsers) {
        const QString password
            = settings.value(QLatin1String(seed.passwordKey), QLatin1String(seed.defaultPassword)).toString();
        QSqlQuery query = sqlQuery(Baza::instance()->database());
        query.prepare(QStringLiteral("insert into user (username, password_hash, flags) VALUES (?, ?, ?)"));
        query.addBindValue(QLatin1String(seed.username));
        query.addBindValue(User::hashPassword(password));
        query.addBindValue(int(User::Administrator));
        // A failed insert is logged and the loop goes on, so one refused user does not keep the
        // other from being created.
        if (execQuery(query))
            qDebug() << "Kreiran korisnik" << seed.username;
        else
            qCritical() << objectName() << "Korisnik" << seed.username << "nije kreiran" << query.lastError().text();
    }
}

int UserModel::columnCount(const QModelIndex &) const
{
    return 5;
}

QVariant UserModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    const User *user = at(index.row());
    if (!user)
        return QVariant();
    // Columns 2 and 3 exist in the count of five but give no text; the version stays in column 4.
    switch (index.column()) {
    case 0: return user->id();
    case 1: return user->username();
    case 4: return user->value(QStringLiteral("version")).toInt();
    default: return QVariant();
    }
}

void UserModel::update(const QJsonArray &array, bool replace)
{
    qDebug() << objectName() << "json update" << array.size();
    QMap<int, User *> received;
    for (const QJsonValue &element : array) {
        auto *user = new User;
        user->fromJson(element.toObject());
        // An empty e-mail would collide on the unique key of the column.
        if (user->value(QStringLiteral("email")).toString().isEmpty())
            user->removeValue(QStringLiteral("email"));
        const int id = user->id();
        // When an id comes twice in one array, the last element wins. For ids 7, 8, 7 the first
        // record 7 is deleted before insert() overwrites its pointer, which would otherwise leak.
        // For a new id value() gives null, and deleting null does nothing.
        delete received.value(id);
        received.insert(id, user);
    }
    mergeRecords(received, replace);
}
