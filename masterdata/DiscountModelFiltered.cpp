/*
 * Decides row by row which discounts are listed: dates first, then the item binding, then the
 * collection binding, and validity last.
 */
#include "DiscountModelFiltered.h"

#include "DiscountModel.h"
#include "TimeSource.h"

DiscountModelFiltered::DiscountModelFiltered(DiscountModel *source)
    : QSortFilterProxyModel(source)
    , m_source(source)
{
    setSourceModel(source);
}

bool DiscountModelFiltered::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const Discount *discount = m_source->at(sourceRow);
    if (!discount)
        return false;
    const QDate today = TimeSource::now().date();
    const QDate from = discount->validFrom();
    // Both bounds are inclusive, and an unset one leaves its side open: from the 1st until the 3rd
    // passes on the 1st, 2nd and 3rd.
    if (from.isValid() && today < from)
        return false;
    const QDate until = discount->validUntil();
    if (until.isValid() && until < today)
        return false;
    if (discount->itemId() != 0)
        return m_source->hasFilterItem(discount->itemId());
    if (discount->collectionId() != 0)
        return m_source->hasFilterCollection(discount->collectionId());
    return discount->isValid();
}
