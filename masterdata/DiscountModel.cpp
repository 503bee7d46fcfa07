/*
 * Loads and merges discount rows and serves them as a table of fixed columns. It also holds two id
 * sets, for items and for collections, which a proxy built on demand consults while it decides
 * which rows to list. The sets are not table data, so they change inside a model reset, and that
 * makes the proxy filter again. Ids gather until clearFilter() empties both sets.
 */
#include "DiscountModel.h"

#include "DiscountModelFiltered.h"

DiscountModel::DiscountModel(QObject *parent)
    : CachedModel<Discount>(parent)
{
    setObjectName(QStringLiteral("DiscountModel"));
}

DiscountModel::~DiscountModel()
{
    // The proxy is a child: it goes before the rows it reads.
    delete m_filtered;
    m_filtered = nullptr;
}

DiscountModel *DiscountModel::instance()
{
    return shared<DiscountModel>();
}

void DiscountModel::load()
{
    loadRows(QStringLiteral("SELECT * FROM discount"), "Učitavanje popusta...", "Greska ucitavanja popusta iz baze");
}

void DiscountModel::update(const QJsonArray &array, bool replace)
{
    mergeArray(array, replace);
}

QSortFilterProxyModel *DiscountModel::filterModel()
{
    // Built on the first call and shared by later callers; the model stays its owner.
    if (!m_filtered)
        m_filtered = new DiscountModelFiltered(this);
    return m_filtered;
}

void DiscountModel::clearFilter()
{
    beginResetModel();
    m_filterItems.clear();
    m_filterCollections.clear();
    endResetModel();
}

void DiscountModel::addFilterItem(int id)
{
    // Each call costs a full reset, even when the id is already in the set.
    beginResetModel();
    m_filterItems.insert(id);
    endResetModel();
}

void DiscountModel::addFilterCollection(int id)
{
    beginResetModel();
    m_filterCollections.insert(id);
    endResetModel();
}

Discount *DiscountModel::defaultDiscount()
{
    // Rows are tried in their stored order. One bound to nothing but with percent 5 is passed
    // over.
    for (Record *row : qAsConst(rows)) {
        auto *discount = static_cast<Discount *>(row);
        if (discount->isValid() && discount->itemId() == 0 && discount->collectionId() == 0
            && discount->percent() == 0.0)
            return discount;
    }
    return nullptr;
}

int DiscountModel::columnCount(const QModelIndex &) const
{
    // Must match the cases 0 to 7 in data().
    return 8;
}

QVariant DiscountModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    const Discount *discount = at(index.row());
    if (!discount)
        return QVariant();
    switch (index.column()) {
    case 0: return discount->id();
    case 1: return discount->value(QStringLiteral("name"));
    case 2: return discount->value(QStringLiteral("percent"));
    case 3: return discount->value(QStringLiteral("amount"));
    case 4: return discount->value(QStringLiteral("edit"));
    case 5: return discount->value(QStringLiteral("type"));
    case 6: return discount->value(QStringLiteral("reference"));
    case 7: return discount->isValid();
    default: return QVariant();
    }
}
