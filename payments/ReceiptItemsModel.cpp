/*
 * Holds a receipt's lines and turns each into six display cells, most of them two values split by
 * a line break. Edits, inserted or removed rows and discounts all change the same list, and each
 * change is announced to the views. Code that works on the list through lines() has to announce
 * its own changes, with lineChanged for one row or refresh for the whole. The figures come from
 * ReceiptItem; only the discount's percentage and the shares of a fixed discount are worked out
 * here.
 */
#include "ReceiptItemsModel.h"

#include "Discount.h"
#include "Item.h"

#include <QDebug>
#include <QFont>
#include <algorithm>

ReceiptItemsModel::ReceiptItemsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int ReceiptItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_lines.size();
}

int ReceiptItemsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 6;
}

// The 'g' format drops trailing zeros: 17 gives "17", 8.3333 gives "8.33" and 33.3333 gives
// "33.33".
QString ReceiptItemsModel::percentText(double percent)
{
    return QString::number(percent, 'g', percent < 10 ? 3 : 4);
}

QVariant ReceiptItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return QVariant();
    const ReceiptItem &line = m_lines.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::TextAlignmentRole:
        return int((column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    case Qt::FontRole: {
        QFont font;
        if (column == 5)
            font.setWeight(75);
        return font;
    }
    case Qt::DisplayRole:
        break;
    default:
        return QVariant();
    }
    const QChar nl(QLatin1Char('\n'));
    switch (column) {
    case 0: {
        // Lines loaded from a stored document carry no item record: their
        // own code stands in.
        const QString code = line.item() ? line.item()->value(QStringLiteral("code")).toString() : line.code();
        return code + nl + line.name();
    }
    case 1:
        return QString::number(line.quantity(), 'f', 3) + nl
               + (line.measure().isEmpty() ? QStringLiteral("kom.") : line.measure());
    case 2: return QString::number(line.basePrice(), 'f', 2) + nl + QString::number(line.price(), 'f', 2);
    case 3: {
        // A line without a discount has an empty cell. Otherwise the percentage is taken of the
        // line's amount: 5 off 40 shows "12.5%" above "5.00". An amount of 0 shows 0 percent,
        // which avoids the division.
        const double discount = line.discount();
        if (discount == 0)
            return QVariant();
        const double amount = line.amount();
        const double percent = amount == 0 ? 0 : discount * 100 / amount;
        return percentText(percent) + QStringLiteral("%") + nl + QString::number(discount, 'f', 2);
    }
    case 4:
        return percentText(line.taxPercent()) + QStringLiteral("%") + nl + QString::number(line.taxAmount(), 'f', 2);
    case 5: return QString::number(line.total(), 'f', 2);
    }
    return QVariant();
}

bool ReceiptItemsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_lines.size())
        return false;
    // Column 2 shows the base price above the price; an edit goes to the price.
    ReceiptItem &line = m_lines[index.row()];
    switch (index.column()) {
    case 0: line.setName(value.toString()); break;
    case 1: line.setQuantity(value.toDouble()); break;
    case 2: line.setPrice(value.toDouble()); break;
    default: break;
    }
    // The whole row is announced, since a new quantity or price also affects the cells worked out
    // from it.
    lineChanged(index.row());
    return true;
}

QVariant ReceiptItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= 6)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("šira\nnaziv artikla");
    case 1: return tr("količina\nmjera");
    case 2: return tr("cijena\ncij.+pdv");
    case 3: return tr("popust %\niznos");
    case 4: return tr("porez %\niznos");
    default: return tr("ukupno");
    }
}

// The row is clamped to the list, so one past the end appends: with 3 lines, row 9 and count 2
// announce rows 3 to 4.
bool ReceiptItemsModel::insertRows(int row, int count, const QModelIndex &)
{
    if (count < 1)
        return false;
    row = qBound(0, row, m_lines.size());
    beginInsertRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
        m_lines.insert(row, ReceiptItem());
    endInsertRows();
    return true;
}

bool ReceiptItemsModel::removeRows(int row, int count, const QModelIndex &)
{
    if (row >= 0 && count > 0 && row < m_lines.size()) {
        // The announcement covers only lines that exist.
        const int last = qMin(row + count, m_lines.size()) - 1;
        beginRemoveRows(QModelIndex(), row, last);
        // The same position is removed each time, because the following lines move up by one.
        for (int i = row; i <= last; ++i)
            m_lines.removeAt(row);
        endRemoveRows();
    }
    return true;
}

Qt::ItemFlags ReceiptItemsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool ReceiptItemsModel::insertLine(int row)
{
    return insertRows(row, 1);
}

bool ReceiptItemsModel::removeLine(int row)
{
    return removeRows(row, 1);
}

void ReceiptItemsModel::appendLine(const ReceiptItem &line)
{
    beginInsertRows(QModelIndex(), m_lines.size(), m_lines.size());
    m_lines.append(line);
    endInsertRows();
}

// A reset makes the views drop their selection and current cell, so model indexes taken earlier
// must not be used afterwards.
void ReceiptItemsModel::setLines(const QList<ReceiptItem> &lines)
{
    beginResetModel();
    m_lines = lines;
    endResetModel();
}

void ReceiptItemsModel::clear()
{
    setLines(QList<ReceiptItem>());
}

void ReceiptItemsModel::refresh()
{
    beginResetModel();
    endResetModel();
}

void ReceiptItemsModel::lineChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

namespace {
// The state saver gives the caller's spacing back after nospace(), so the rest of the log line is
// not run together.
QDebug operator<<(QDebug debug, const ReceiptItem &line)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << line.name() << " id: " << line.itemId() << " kol: " << line.quantity()
                    << " ukupno: " << line.total();
    return debug;
}
} // namespace

// Works in three ways: a null discount clears the lines, one with a fixed amount is split over
// them, and one without is given whole to each line. An empty selection, or one whose value is not
// positive, is logged and changes nothing.
void ReceiptItemsModel::applyDiscount(Discount *discount, const QModelIndexList &selection)
{
    // A selected row may come as up to six cells. Each row is kept once, or its value would count
    // several times in the sum and the line would be discounted repeatedly.
    QList<int> rows;
    for (const QModelIndex &index : selection)
        if (index.isValid() && index.row() < m_lines.size() && !rows.contains(index.row()))
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty()) {
        qWarning() << objectName() << "Nije odabran artikal za popust";
        return;
    }
    if (!discount) {
        for (int row : rows) {
            qDebug() << objectName() << "Brisanje popusta" << discount << " za artikal" << m_lines.at(row);
            m_lines[row].addDiscount(nullptr);
            lineChanged(row);
        }
        return;
    }
    // With "apply" at 2 a line weighs in by its total, otherwise by its amount.
    const bool onTotal = discount->value(QStringLiteral("apply")).toInt() == 2;
    auto share = [&](int row) { return onTotal ? m_lines.at(row).total() : m_lines.at(row).amount(); };
    double sum = 0;
    for (int row : rows)
        sum += share(row);
    // The sum divides the shares below, so it must be above 0. It is taken before any line
    // changes, which keeps the shares in proportion to the same whole.
    if (sum <= 0) {
        qWarning() << objectName() << "Ne moze se racunati popust za iznos " << sum;
        return;
    }
    const double amount = discount->value(QStringLiteral("amount")).toDouble();
    for (int row : rows) {
        qDebug() << objectName() << "Primjena popusta" << discount << " za stavku " << row << m_lines.at(row);
        if (amount != 0) {
            // The fixed amount is shared by value; each line rounds its own total.
            Discount part(*discount);
            // A discount of 10 on lines worth 30 and 70 gives 3 and 7. The line's own share is
            // read before its discount is added, since adding it may change the total.
            part.setAmount(amount * share(row) / sum);
            m_lines[row].addDiscount(&part);
        } else {
            m_lines[row].addDiscount(discount);
        }
        lineChanged(row);
    }
}
