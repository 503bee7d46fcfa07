/*
 * Holds tax groups as table rows: m_groups gives the row order, while percents and names are
 * looked up by group number. setTaxList() replaces the groups, insert() adds or updates one, and
 * snapshot() with restore() carries the whole state from one model to another. instance() is the
 * shared model that outside rates are also written to.
 */
#include "FiscalTaxModel.h"

#include "ControllerTaxRates.h"
#include "FPItem.h"

FiscalTaxModel::FiscalTaxModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

FiscalTaxModel *FiscalTaxModel::instance()
{
    // The sales data controller's rates land in this instance from the
    // moment it exists (the tax mapping form creates it).
    static FiscalTaxModel *model = [] {
        // Not deleted here, so the static rates object does not outlive the model it was given.
        auto *created = new FiscalTaxModel;
        static ControllerTaxRates rates(created);
        TaxRateTable::setShared(&rates);
        return created;
    }();
    return model;
}

int FiscalTaxModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_groups.size();
}

int FiscalTaxModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant FiscalTaxModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_groups.size() || index.column() < 0)
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const int group = m_groups.at(index.row());
    const bool display = role == Qt::DisplayRole;
    switch (index.column()) {
    case 0:
        return group;
    case 1:
        return display ? QVariant(FPItem::groupLetter(group)) : QVariant(group);
    case 2:
        // Only the display is rounded: 19.996 shows as "20.00" but is 19.996 for editing.
        return display ? QVariant(QString::number(m_percents.value(group), 'f', 2)) : QVariant(m_percents.value(group));
    case 3:
        return m_names.value(group);
    default:
        return QVariant();
    }
}

// The position in the list becomes the group number: 0, 20, 7 gives group 1 the percent 20. Names
// are kept, so a group regains its old one.
void FiscalTaxModel::setTaxList(const QList<double> &data)
{
    beginResetModel();
    m_percents.clear();
    m_groups.clear();
    for (int i = 0; i < data.size(); ++i) {
        m_groups.append(i);
        m_percents.insert(i, data.at(i));
    }
    endResetModel();
}

void FiscalTaxModel::insert(int group, double percent, const QString &name)
{
    const int row = m_groups.indexOf(group);
    if (row >= 0) {
        m_percents.insert(group, percent);
        emit dataChanged(index(row, 0), index(row, 3));
        return;
    }
    beginInsertRows(QModelIndex(), m_groups.size(), m_groups.size());
    m_groups.append(group);
    m_percents.insert(group, percent);
    // A name the group had before a list replaced it stays unless a new one comes.
    if (!name.isEmpty() || !m_names.contains(group))
        m_names.insert(group, name);
    endInsertRows();
}

void FiscalTaxModel::clear()
{
    beginResetModel();
    m_groups.clear();
    m_percents.clear();
    m_names.clear();
    endResetModel();
}

// Changes no data; it makes views read everything again.
void FiscalTaxModel::resetModel()
{
    beginResetModel();
    endResetModel();
}

// An unknown group gives 0.0, the same as a group whose rate is zero.
double FiscalTaxModel::value(int id) const
{
    return m_percents.value(id, 0.0);
}

FiscalTaxModel::Snapshot FiscalTaxModel::snapshot() const
{
    return Snapshot{m_groups, m_percents, m_names};
}

void FiscalTaxModel::restore(const Snapshot &snapshot)
{
    beginResetModel();
    m_groups = snapshot.groups;
    m_percents = snapshot.percents;
    m_names = snapshot.names;
    endResetModel();
}
