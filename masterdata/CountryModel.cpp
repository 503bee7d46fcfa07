/*
 * Loads the countries into one shared table model and shows each with its flag. Names and codes
 * come from the row, while the flag is found by building a resource path from the two-letter code.
 */
#include "CountryModel.h"

#include "MasterDataResources.h"

#include <QFile>
#include <QIcon>

CountryModel::CountryModel(QObject *parent)
    : CachedModel<Country>(parent)
{
    MasterDataResources::ensure();
}

CountryModel::~CountryModel() = default;

CountryModel *CountryModel::instance()
{
    return shared<CountryModel>();
}

void CountryModel::load()
{
    loadRows(QStringLiteral("SELECT * FROM country"), "Učitavanje drzava...", "Greska ucitavanja drzava iz baze");
}

int CountryModel::columnCount(const QModelIndex &) const
{
    return 4;
}

QVariant CountryModel::data(const QModelIndex &index, int role) const
{
    // Other roles leave early, before the row is looked up.
    if (role != Qt::DisplayRole && role != Qt::DecorationRole)
        return QVariant();
    const Country *country = at(index.row());
    if (!country)
        return QVariant();
    // The column is not looked at, so a view showing only the name column still gets the flag.
    if (role == Qt::DecorationRole) {
        // Flags are shipped for a few countries only: the others show none
        // rather than a warning for every paint.
        const QString flag = flagPath(country);
        // The explicit QVariant gives both branches of the conditional one type.
        return QFile::exists(flag) ? QVariant(QIcon(flag)) : QVariant();
    }
    switch (index.column()) {
    case 0: return country->id();
    case 1: return country->value(QStringLiteral("name"));
    case 2: return country->value(QStringLiteral("iso_alpha_2"));
    case 3: return country->value(QStringLiteral("iso_alpha_3"));
    default: return QVariant();
    }
}

// Resource paths are case sensitive, hence the lower case: a stored "HR" becomes
// ":/country/hr.svg". The file is not checked here; data() does that before it makes an icon.
QString CountryModel::flagPath(const Country *country)
{
    const QString code = country->value(QStringLiteral("iso_alpha_2")).toString().toLower();
    return QStringLiteral(":/country/") + code + QStringLiteral(".svg");
}
