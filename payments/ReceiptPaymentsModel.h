#pragma once

#include "Payment.h"
#include "PaymentType.h"

#include <QAbstractTableModel>
#include <QList>

// The payments of a fiscal printer receipt: kind, handed over, change and
// amount. A payment of the same type, terminal and reference as an earlier
// one is added into that row.
class ReceiptPaymentsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ReceiptPaymentsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QList<Payment> &payments() const { return m_payments; }
    // Empties the list (the receipt's clearing).
    void clear();
    // Replaces the list as it is, without adding like payments together:
    // for receipts read from another program, whose payments keep their
    // own order and a payment of 0 (the rest) stays apart.
    void setPayments(const QList<Payment> &payments);

    // Sum of the amounts of the payments of one kind.
    double typeSum(int type) const;
    // Sum of the amounts of the payments whose type has the flag column set.
    double requirementSum(const QString &column) const;
    double receivedTotal() const;
    double total() const;
    double changeTotal() const;

signals:
    void paymentsChanged();

public slots:
    void emitDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void append(Payment p);
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool contains(PaymentType::FiscalType type) const;
    // The position of the first payment of that kind, -1 without one.
    int indexOf(PaymentType::FiscalType type) const;

private:
    static int kindOf(const Payment &p);

    QList<Payment> m_payments;
};
