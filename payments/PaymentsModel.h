#pragma once

#include <QAbstractListModel>

// The payment kinds (a payment type's fiscal kind) with their labels and
// icons, for lists that offer a kind and for the icon of a payment.
class PaymentsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit PaymentsModel(QObject *parent = nullptr);
    // The shared one that the receipts' payment lists read their icons from.
    static PaymentsModel *instance();

    // Every kind from cash (0) to company card (6).
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The row is the kind; a row outside the kinds answers "Nepoznato".
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    static QString label(int kind);
    static QString iconPath(int kind);
};
