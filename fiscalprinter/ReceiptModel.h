#pragma once

#include <QAbstractTableModel>
#include <QList>

class Receipt;

// A list of receipts, one per row: the document each was loaded from, its
// text, its discounts and its total. The receipts belong to whoever
// appended them.
class ReceiptModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ReceiptModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QList<Receipt *> &receipts() const { return m_receipts; }

public slots:
    Receipt *takeAt(int index);
    void append(Receipt *receipt);

private:
    QList<Receipt *> m_receipts;
};
