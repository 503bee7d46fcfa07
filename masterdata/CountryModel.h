#pragma once

#include "CachedModel.h"
#include "Country.h"

// Every country: column 0 the id, 1 the name, 2 and 3 the ISO codes, each
// with the country's flag.
class CountryModel : public CachedModel<Country>
{
    Q_OBJECT

public:
    explicit CountryModel(QObject *parent = nullptr);
    ~CountryModel() override;

    static CountryModel *instance();
    void load();

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The resource of a country's flag; a code without a flag names a
    // resource that is not there, which gives an empty icon.
    static QString flagPath(const Country *country);
};
