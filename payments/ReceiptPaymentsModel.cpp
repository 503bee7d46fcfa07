/*
 * Holds a receipt's payments as a four-column table and adds them up for the receipt. Payments
 * that agree in type, terminal and reference are merged into one row by append; the others get
 * rows of their own. After a change to the list, paymentsChanged tells listeners to read the sums
 * again; the sums are not stored but counted from the list at each call. Handed-over money and
 * change follow the rules of Payment, so a refund enters with its negative amount.
 */
#include "ReceiptPaymentsModel.h"

#include "PaymentTerminal.h"
#include "PaymentsModel.h"

#include <QFont>

ReceiptPaymentsModel::ReceiptPaymentsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int ReceiptPaymentsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_payments.size();
}

int ReceiptPaymentsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

// A payment without a type has no kind; it shows as "Nepoznato".
int ReceiptPaymentsModel::kindOf(const Payment &p)
{
    // -2 lies outside the kinds 0 to 6, so a payment without a type is not taken for cash, which
    // is 0.
    return p.paymentType ? p.paymentType->fiscalType() : -2;
}

QVariant ReceiptPaymentsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_payments.size())
        return QVariant();
    const Payment &p = m_payments.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::TextAlignmentRole:
        return int((column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    case Qt::FontRole: {
        QFont font;
        if (column == 3)
            font.setWeight(75);
        return font;
    }
    case Qt::DecorationRole:
        if (column == 0)
            return PaymentsModel::instance()->data(PaymentsModel::instance()->index(kindOf(p), 0), role);
        return QVariant();
    case Qt::DisplayRole:
        switch (column) {
        case 0: {
            QString text = p.paymentType ? p.paymentType->name() : PaymentsModel::label(-2);
            if (p.terminal)
                text += QStringLiteral(", \n") + p.terminal->name();
            if (!p.reference.isEmpty())
                text += QStringLiteral(", \nreferenca: ") + p.reference;
            return text;
        }
        case 1: return QString::number(p.received(), 'f', 2);
        // The cell stays empty when nothing goes back, so "0.00" is not shown for an exact
        // payment.
        case 2: return p.change() == 0 ? QVariant() : QVariant(QString::number(p.change(), 'f', 2));
        case 3: return QString::number(p.amount(), 'f', 2);
        }
        return QVariant();
    default: return QVariant();
    }
}

QVariant ReceiptPaymentsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *headers[] = {"vrsta", "uplata", "kusur", "iznos"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
        return QString::fromLatin1(headers[section]);
    return QVariant();
}

void ReceiptPaymentsModel::clear()
{
    beginResetModel();
    m_payments.clear();
    endResetModel();
    // Sent after the reset has ended, so listeners that ask for the sums already see the new list.
    emit paymentsChanged();
}

void ReceiptPaymentsModel::setPayments(const QList<Payment> &payments)
{
    beginResetModel();
    m_payments = payments;
    endResetModel();
    emit paymentsChanged();
}

// Tells the views alone; paymentsChanged is not sent, so listeners to the sums hear nothing.
void ReceiptPaymentsModel::emitDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    emit dataChanged(topLeft, bottomRight);
}

// Merging keeps the change right: 10 paid with 20, then 5 with nothing recorded as received, gives
// 20 + 5 = 25 received for an amount of 15, so the change is still 10.
void ReceiptPaymentsModel::append(Payment p)
{
    for (int row = 0; row < m_payments.size(); ++row) {
        Payment &existing = m_payments[row];
        if (existing.terminal != p.terminal || existing.paymentType != p.paymentType
            || existing.reference != p.reference)
            continue;
        // Both handed-over values are read before the amount moves, since
        // received() answers at least the amount.
        const double received = p.received() + existing.received();
        p.setAmount(p.amount() + existing.amount());
        p.setReceived(received);
        // The merged row takes over the new payment as a whole, its record included; only the two
        // sums carry on from the earlier one.
        existing = p;
        emit dataChanged(index(row, 1), index(row, 1));
        emit dataChanged(index(row, 2), index(row, 2));
        emit paymentsChanged();
        return;
    }
    beginInsertRows(QModelIndex(), m_payments.size(), m_payments.size());
    m_payments.append(p);
    endInsertRows();
    emit paymentsChanged();
}

// Answers true and sends paymentsChanged even if the range held no payment, so listeners must cope
// with unchanged sums.
bool ReceiptPaymentsModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (row >= 0 && count > 0 && row < m_payments.size()) {
        // Only rows that exist are announced.
        const int last = qMin(row + count, m_payments.size()) - 1;
        beginRemoveRows(parent, row, last);
        for (int i = row; i <= last; ++i)
            m_payments.removeAt(row);
        endRemoveRows();
    }
    emit paymentsChanged();
    return true;
}

bool ReceiptPaymentsModel::contains(PaymentType::FiscalType type) const
{
    return indexOf(type) >= 0;
}

// Gives the first match or -1. Several rows can share a type when their terminal or reference
// differs, so use typeSum for the full amount.
int ReceiptPaymentsModel::indexOf(PaymentType::FiscalType type) const
{
    for (int row = 0; row < m_payments.size(); ++row)
        if (kindOf(m_payments.at(row)) == type)
            return row;
    return -1;
}

// Adds amounts, not what was handed over. Passing -2 sums the payments without a type.
double ReceiptPaymentsModel::typeSum(int type) const
{
    double sum = 0;
    for (const Payment &p : m_payments)
        if (kindOf(p) == type)
            sum += p.amount();
    return sum;
}

// The column names a yes/no field of the payment type. A payment without a type, or whose type
// lacks that field, is left out.
double ReceiptPaymentsModel::requirementSum(const QString &column) const
{
    double sum = 0;
    for (const Payment &p : m_payments)
        if (p.paymentType && p.paymentType->contains(column) && p.paymentType->value(column).toBool())
            sum += p.amount();
    return sum;
}

// Uses received(), so a payment recorded with too little counts with its full amount and the
// result does not fall below total().
double ReceiptPaymentsModel::receivedTotal() const
{
    double sum = 0;
    for (const Payment &p : m_payments)
        sum += p.received();
    return sum;
}

double ReceiptPaymentsModel::total() const
{
    double sum = 0;
    for (const Payment &p : m_payments)
        sum += p.amount();
    return sum;
}

// Equals the sum of the single payments' change. With 10 paid by 20 and a refund of 10, received
// is 20 - 10 = 10 and the total 0, so 10 goes back as change.
double ReceiptPaymentsModel::changeTotal() const
{
    return receivedTotal() - total();
}
