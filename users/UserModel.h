#pragma once

#include "SyncTableTemplate.h"
#include "User.h"

#include <QJsonArray>

// All users, cached once per process and merged from the central server.
// An empty table gets the two default administrators.
class UserModel : public SyncTableTemplate<User>
{
    Q_OBJECT

public:
    static UserModel *instance();

    void load();
    // The user of that id, or null.
    User *byId(int id) const { return toT(rowsById.value(id)); }

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The default users and the settings ("./data/settings.ini") that hold
    // their passwords, with the passwords they have always had as defaults.
    struct DefaultUser {
        const char *username;
        const char *passwordKey;
        const char *defaultPassword;
    };
    static const DefaultUser defaultUsers[2];

public slots:
    void update(const QJsonArray &array, bool replace) override;

private:
    explicit UserModel(QObject *parent = nullptr);
    // False when the table could not be read.
    bool readTable(int *rowsRead);
    void createDefaultUsers();
};
