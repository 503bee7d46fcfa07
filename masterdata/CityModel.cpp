/*
 * Serves the city rows to views and choice boxes. Loading and merging are left to the shared base,
 * which calls load when instance has to create the model.
 */
#include "CityModel.h"

#include "MasterDataResources.h"

#include <QIcon>

CityModel::CityModel(QObject *parent)
    : CachedModel<City>(parent)
{
    MasterDataResources::ensure();
}

CityModel::~CityModel() = default;

CityModel *CityModel::instance()
{
    return shared<CityModel>();
}

void CityModel::load()
{
    loadRows(QStringLiteral("SELECT * FROM city"), "Učitavanje gradova...", "Greska ucitavanja gradova iz baze");
}

int CityModel::columnCount(const QModelIndex &) const
{
    return 2;
}

void CityModel::loadJson(const QJsonArray &array, bool replace)
{
    qDebug() << objectName() << "json update" << array.size();
    mergeArray(array, replace);
}

QVariant CityModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::DecorationRole)
        return QVariant();
    const City *city = at(index.row());
    if (!city)
        return QVariant();
    // The icon does not depend on the column, so it is answered before the switch.
    if (role == Qt::DecorationRole)
        return QIcon(QStringLiteral(":/RES/city.png"));
    switch (index.column()) {
    // AddressForm reads the id from this column and shows the next one in its box.
    case 0: return city->id();
    case 1: return city->value(QStringLiteral("name"));
    default: return QVariant();
    }
}
