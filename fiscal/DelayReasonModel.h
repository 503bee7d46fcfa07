#pragma once

#include <QAbstractTableModel>

// The reasons the tax authority accepts for an invoice registered more
// than 15 minutes after it was issued: the code stored in the fiscal row
// and sent in the request's Header (edit role), the cashier's text
// (display role) and an icon (decoration role).
class DelayReasonModel : public QAbstractTableModel
{
public:
    explicit DelayReasonModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
