#pragma once

#include "CachedModel.h"
#include "City.h"

// Every city, for the city choices of addresses and contacts: column 0 the
// id, column 1 the name, each with the city icon.
class CityModel : public CachedModel<City>
{
    Q_OBJECT

public:
    explicit CityModel(QObject *parent = nullptr);
    ~CityModel() override;

    static CityModel *instance();
    void load();

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

public slots:
    // Cities given as JSON rows; reached by name only (the synchronisation
    // sends no cities).
    void loadJson(const QJsonArray &array, bool replace);
};
