/*
 * Serves receipts as a four-column, read-only table and lets callers add one at the end or take
 * one out by row. The list holds bare pointers, so a receipt has to outlive its row, and takeAt()
 * gives the pointer back without deleting it. Cell values are read from the receipt on each data()
 * call.
 */
#include "ReceiptModel.h"

#include "Receipt.h"
#include "ReceiptItemsModel.h"

namespace {

// The receipt's own text, or what its lines say about it.
QString receiptText(Receipt *receipt)
{
    if (!receipt->description.isEmpty())
        return receipt->description;
    const QList<ReceiptItem> &lines = receipt->itemsModel()->lines();
    if (lines.isEmpty())
        return QStringLiteral("Prazan dokument");
    if (lines.size() == 1)
        return lines.first().name();
    // Three lines whose first is named Kafa give "Kafa ... + 2".
    return lines.first().name() + QStringLiteral(" ... + ") + QString::number(lines.size() - 1);
}

} // namespace

ReceiptModel::ReceiptModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    setObjectName(QStringLiteral("ReceiptModel"));
}

int ReceiptModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_receipts.size();
}

int ReceiptModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant ReceiptModel::data(const QModelIndex &index, int role) const
{
    // A row index kept from before a removal may lie past the end, where at() must not be called.
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= m_receipts.size())
        return QVariant();
    Receipt *receipt = m_receipts.at(index.row());
    switch (index.column()) {
    case 0: return uint(receipt->documentId);
    case 1: return receiptText(receipt);
    case 2: return receipt->discountSum();
    case 3: return receipt->total();
    default: return QVariant();
    }
}

Receipt *ReceiptModel::takeAt(int index)
{
    if (index < 0 || index >= m_receipts.size())
        return nullptr;
    beginRemoveRows(QModelIndex(), index, index);
    Receipt *receipt = m_receipts.takeAt(index);
    endRemoveRows();
    return receipt;
}

void ReceiptModel::append(Receipt *receipt)
{
    beginInsertRows(QModelIndex(), m_receipts.size(), m_receipts.size());
    m_receipts.append(receipt);
    endInsertRows();
}
