#pragma once

#include "CachedModel.h"
#include "Discount.h"

#include <QSet>

class QSortFilterProxyModel;
class DiscountModelFiltered;

// Every discount rule, with the filter sets of the chosen lines' items and
// item groups that the discount dialog's proxy lists by.
class DiscountModel : public CachedModel<Discount>
{
    Q_OBJECT

public:
    explicit DiscountModel(QObject *parent = nullptr);
    ~DiscountModel() override;

    static DiscountModel *instance();
    void load();

    bool hasFilterItem(int id) const { return m_filterItems.contains(id); }
    bool hasFilterCollection(int id) const { return m_filterCollections.contains(id); }

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

public slots:
    void update(const QJsonArray &array, bool replace) override;
    QSortFilterProxyModel *filterModel();
    void clearFilter();
    void addFilterItem(int id);
    void addFilterCollection(int id);
    // The first valid discount bound to nothing with no percent; the model
    // keeps it. Null when there is none.
    Discount *defaultDiscount();

private:
    QSet<int> m_filterItems;
    QSet<int> m_filterCollections;
    DiscountModelFiltered *m_filtered = nullptr;
};
