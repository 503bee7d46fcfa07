/*
 * Presents the printer's status map as table rows without keeping a copy: row counts, values and
 * names are read from the printer on each request. When the printer reports statusChanged,
 * attached views are told to read the values again. Once the printer is destroyed the table has no
 * rows.
 */
#include "FiscalPrinterStateModel.h"

#include "FiscalPrinter.h"

#include <QMetaType>

FiscalPrinterStateModel::FiscalPrinterStateModel(FiscalPrinter *printer, QObject *parent)
    : QAbstractTableModel(parent)
    , m_printer(printer)
{
    if (printer)
        connect(printer, &FiscalPrinter::statusChanged, this, &FiscalPrinterStateModel::notifyStatusChanged);
}

int FiscalPrinterStateModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_printer)
        return 0;
    return m_printer->statusValues().size();
}

int FiscalPrinterStateModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant FiscalPrinterStateModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_printer)
        return QVariant();
    const QMap<int, QVariant> values = m_printer->statusValues();
    // The map was fetched anew, so the row is checked against this copy and not against an earlier
    // rowCount().
    if (index.row() < 0 || index.row() >= values.size())
        return QVariant();
    // Rows are positions, not keys: with keys 2, 5 and 9, row 1 stands for key 5.
    const int key = values.keys().at(index.row());
    if (index.column() == 0) {
        const QVariant value = values.value(key);
        // A yes/no status is read from its box: "true" or "false" written
        // beside it says the same again and crowds the names.
        if (role == Qt::DisplayRole)
            return value.userType() == QMetaType::Bool ? QVariant() : value;
        // Values of other types get a box too: a number 3 shows as checked, 0 as unchecked.
        if (role == Qt::CheckStateRole)
            return value.toBool() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    if (index.column() == 1 && role == Qt::DisplayRole)
        return m_printer->statusNames().value(key);
    return QVariant();
}

QVariant FiscalPrinterStateModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return QStringLiteral("vrijednost");
    if (section == 1)
        return QStringLiteral("naziv");
    return QVariant();
}

void FiscalPrinterStateModel::notifyStatusChanged()
{
    if (!m_printer)
        return;
    const int rows = rowCount();
    if (rows == 0)
        return;
    // Only column 0 is announced, as it holds the values.
    emit dataChanged(index(0, 0), index(rows - 1, 0));
}
