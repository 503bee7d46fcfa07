/*
 * Keeps the delivery types in one shared table model, filled from the database by load() and
 * merged with server data by update(). DeliveryAddressForm lists the rows in its combo box and
 * turns the chosen position back into a row with at(), so positions in the list and in the model
 * must agree.
 */
#include "DeliveryTypeModel.h"

#include "MasterDataResources.h"

#include <QIcon>

DeliveryTypeModel::DeliveryTypeModel(QObject *parent)
    : CachedModel<DeliveryType>(parent)
{
    MasterDataResources::ensure();
    setObjectName(QStringLiteral("DeliveryTypeModel"));
}

DeliveryTypeModel::~DeliveryTypeModel() = default;

DeliveryTypeModel *DeliveryTypeModel::instance()
{
    return shared<DeliveryTypeModel>();
}

void DeliveryTypeModel::load()
{
    loadRows(QStringLiteral("SELECT * FROM delivery_type"), "Učitavanje nacina isporuke...",
             "Greska ucitavanja nacina isporuke iz baze");
}

// The array size goes to the log before the merge. A type the delivery panel holds stays alive
// through it, as the panel observes the row.
void DeliveryTypeModel::update(const QJsonArray &array, bool replace)
{
    qDebug() << objectName() << "json update" << array.size();
    mergeArray(array, replace);
}

int DeliveryTypeModel::columnCount(const QModelIndex &) const
{
    return 3;
}

QVariant DeliveryTypeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // One icon serves all types, so it is answered before the row lookup.
    if (role == Qt::DecorationRole)
        return QIcon(QStringLiteral(":/RES/Delivery.png"));
    if (role != Qt::DisplayRole)
        return QVariant();
    const DeliveryType *type = at(index.row());
    if (!type)
        return QVariant();
    switch (index.column()) {
    case 0: return type->id();
    case 1: return type->value(QStringLiteral("name"));
    // A missing version reads as 0 because of toInt().
    case 2: return type->value(QStringLiteral("version")).toInt();
    default: return QVariant();
    }
}
