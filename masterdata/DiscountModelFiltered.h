#pragma once

#include <QSortFilterProxyModel>

class DiscountModel;

// The discounts that suit the chosen lines: those bound to one of their
// items or groups, and the valid general ones.
class DiscountModelFiltered : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit DiscountModelFiltered(DiscountModel *source);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    DiscountModel *m_source;
};
