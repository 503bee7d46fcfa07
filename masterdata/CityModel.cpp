#include "CityModel.h"

CityModel::CityModel(QObject *parent)
    : CachedModel<City>(parent)
{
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

QVariant CityModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    const City *city = at(index.row());
    if (!city)
        return QVariant();
    switch (index.column()) {
    case 0: return city->id();
    case 1: return city->value(QStringLiteral("name"));
    default: return QVariant();
    }
}
