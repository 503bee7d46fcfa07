/*
 * Holds the user rows of one shift and shows them as a five-column table. load() reads the rows
 * into a map by id and hands it to the base class, and data() answers from there. The first three
 * columns come from the row itself; the last two are looked up in the shared UserModel at each
 * call, so a name is not stored here.
 */
#include "ShiftUserModel.h"

#include "Baza.h"
#include "UserModel.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

ShiftUserModel::ShiftUserModel(QObject *parent)
    : SyncTableTemplate<ShiftUser>(parent)
{
    setObjectName(QStringLiteral("ShiftUserModel"));
}

// When the query fails the method returns before resetToIndex(), so the model keeps the rows it
// had.
void ShiftUserModel::load(int shiftId)
{
    qDebug() << objectName() << QStringLiteral("Učitavanje korisnik-smjena...");
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT * FROM shift_user where shift_id = ") + QString::number(shiftId))) {
        qCritical() << objectName() << "Greska ucitavanja smjena-korisnici iz baze" << query.lastError().text();
        return;
    }
    QMap<int, Record *> index;
    while (query.next()) {
        auto *row = new ShiftUser;
        row->fromSqlRecord(query.record());
        const int id = row->id();
        // Should an id come twice, the later row wins and the earlier one is freed before its
        // pointer is overwritten. For a new id value() gives null, and deleting null does nothing.
        delete index.value(id);
        index.insert(id, row);
    }
    resetToIndex(index);
}

// Must agree with the cases in data() and headerData(); a new column needs all three.
int ShiftUserModel::columnCount(const QModelIndex &) const
{
    return 5;
}

QVariant ShiftUserModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return QVariant();
    const ShiftUser *row = at(index.row());
    if (!row)
        return QVariant();
    if (row->isEmpty()) {
        qWarning() << objectName() << "prazan model";
        return QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 0: return row->id();
    case 1: return row->value(QStringLiteral("shift_id"));
    case 2: return row->userId();
    default: break;
    }
    // User id 0 means no user and is not looked up. For an id that UserModel does not know,
    // username and name stay blank while the first three columns still show.
    const int userId = row->userId();
    const User *user = userId == 0 ? nullptr : UserModel::instance()->byId(userId);
    if (!user)
        return QVariant();
    if (index.column() == 3)
        return user->username();
    if (index.column() == 4)
        return user->value(QStringLiteral("name"));
    return QVariant();
}

QVariant ShiftUserModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("id");
    case 1: return tr("smjena");
    case 2: return tr("korisnik_id");
    case 3: return tr("korisnik");
    case 4: return tr("ime");
    default: return QVariant();
    }
}
