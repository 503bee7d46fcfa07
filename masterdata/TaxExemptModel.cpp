/*
 * Loads the exemption reasons from the database or merges them from JSON, and offers them as a
 * single column in which the role selects the value.
 */
#include "TaxExemptModel.h"

TaxExemptModel::TaxExemptModel(QObject *parent)
    : CachedModel<TaxExempt>(parent)
{
}

TaxExemptModel::~TaxExemptModel() = default;

TaxExemptModel *TaxExemptModel::instance()
{
    return shared<TaxExemptModel>();
}

void TaxExemptModel::load()
{
    loadRows(QStringLiteral("SELECT * FROM tax_exempt"), "Učitavanje razloga za oslobađanje od poreza...",
             "Greska ucitavanja poreza iz baze");
}

void TaxExemptModel::update(const QJsonArray &array, bool replace)
{
    qDebug() << objectName() << "json update tax exempt" << array.size();
    mergeArray(array, replace);
}

int TaxExemptModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TaxExemptModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::DecorationRole && role != Qt::EditRole)
        return QVariant();
    const TaxExempt *reason = at(index.row());
    if (!reason)
        return QVariant();
    // One cell carries three values: the name to display, the code as text under the decoration
    // role, and the id under the edit role, which is the one left for the default branch.
    switch (role) {
    case Qt::DisplayRole: return reason->name();
    case Qt::DecorationRole: return reason->code();
    default: return reason->id();
    }
}
