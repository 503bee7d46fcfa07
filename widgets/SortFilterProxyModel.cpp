/*
 * Lets a visible column show several source columns joined together, and filters rows on a
 * separately chosen set of source columns. data(), headerData() and sort() translate the visible
 * column through columnMap, while the row mapping stays with the base class. The filter setters go
 * through refilter(), which wraps the base's change in one model reset. columnMap and
 * filterColumns are plain fields: changing them notifies no view and filters nothing again by
 * itself.
 */
#include "SortFilterProxyModel.h"

#include <QRegularExpression>

SortFilterProxyModel::SortFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

template<typename Setter>
void SortFilterProxyModel::refilter(Setter setter)
{
    // The reset signals are sent outside the blocked scope, since views must receive them; only
    // what the base emits in between is silenced.
    beginResetModel();
    {
        // The base maps every row under the old and the new filter and then
        // removes rows range by range. With every row held back both maps
        // are trivial and nothing is removed; the one real pass runs when
        // the view asks again after the reset.
        const QSignalBlocker blocker(this);
        m_holdRows = true;
        setter();
        // Must be cleared before endResetModel(), because views read the rows again on that signal
        // and would find none.
        m_holdRows = false;
    }
    endResetModel();
}

void SortFilterProxyModel::setFilterFixedString(const QString &pattern)
{
    // The qualified name reaches the base's setter; an unqualified call would come back here
    // without end.
    refilter([&] { QSortFilterProxyModel::setFilterFixedString(pattern); });
}

void SortFilterProxyModel::setFilterWildcard(const QString &pattern)
{
    refilter([&] { QSortFilterProxyModel::setFilterWildcard(pattern); });
}

void SortFilterProxyModel::setFilterRegExp(const QString &pattern)
{
    refilter([&] { QSortFilterProxyModel::setFilterRegExp(pattern); });
}

void SortFilterProxyModel::setFilterRegExp(const QRegExp &regExp)
{
    refilter([&] { QSortFilterProxyModel::setFilterRegExp(regExp); });
}

void SortFilterProxyModel::setFilterRegularExpression(const QString &pattern)
{
    refilter([&] { QSortFilterProxyModel::setFilterRegularExpression(pattern); });
}

void SortFilterProxyModel::setFilterRegularExpression(const QRegularExpression &regularExpression)
{
    refilter([&] { QSortFilterProxyModel::setFilterRegularExpression(regularExpression); });
}

int SortFilterProxyModel::columnCount(const QModelIndex &parent) const
{
    if (!sourceModel())
        return 0;
    // With a map, the count is the same for every parent.
    if (!columnMap.isEmpty())
        return columnMap.size();
    return QSortFilterProxyModel::columnCount(parent);
}

QVariant SortFilterProxyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (columnMap.isEmpty() || !sourceModel())
        return QSortFilterProxyModel::data(index, role);
    if (index.column() >= columnMap.size())
        return QVariant();
    const QList<int> &sources = columnMap.at(index.column());
    if (sources.isEmpty())
        return QVariant();
    // Only the row is taken from the mapping; the column of the index counts visible columns, not
    // source columns.
    const int sourceRow = mapToSource(index).row();
    QAbstractItemModel *source = sourceModel();
    // A single source column keeps its value's type; joining makes text. With columnMap {{2}, {0,
    // 3}}, visible column 1 shows source columns 0 and 3 with the separator between them, even if
    // one of them is empty.
    QVariant result = source->index(sourceRow, sources.first()).data(role);
    // Other roles, editing included, come from the first source column alone.
    if (role != Qt::DisplayRole)
        return result;
    for (int i = 1; i < sources.size(); ++i)
        result = result.toString() + columnSeparator + source->index(sourceRow, sources.at(i)).data(Qt::DisplayRole).toString();
    return result;
}

QVariant SortFilterProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and roles other than display go to the base with the section number
    // untranslated.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || columnMap.isEmpty() || !sourceModel())
        return QSortFilterProxyModel::headerData(section, orientation, role);
    if (section < 0 || section >= columnMap.size())
        return QVariant();
    const QList<int> &sources = columnMap.at(section);
    if (sources.isEmpty())
        return QVariant();
    QAbstractItemModel *source = sourceModel();
    QVariant result = source->headerData(sources.first(), Qt::Horizontal, Qt::DisplayRole);
    for (int i = 1; i < sources.size(); ++i)
        result = result.toString() + columnSeparator + source->headerData(sources.at(i), Qt::Horizontal, Qt::DisplayRole).toString();
    return result;
}

void SortFilterProxyModel::sort(int column, Qt::SortOrder order)
{
    if (columnMap.isEmpty()) {
        QSortFilterProxyModel::sort(column, order);
        return;
    }
    // A column outside the map (such as -1) restores the source order.
    if (column < 0 || column >= columnMap.size() || columnMap.at(column).isEmpty()) {
        QSortFilterProxyModel::sort(-1, order);
        return;
    }
    // The base numbers its columns as the source does, so it gets the source column. With {{2},
    // {0, 3}}, visible column 1 sorts by source column 0; column 3 is not compared, even on ties.
    QSortFilterProxyModel::sort(columnMap.at(column).first(), order);
}

// One matching column is enough to keep a row. With no filterColumns every row is rejected, even
// when no filter is set.
bool SortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    QAbstractItemModel *source = sourceModel();
    if (!source || m_holdRows)
        return false;
    // Whichever of the base's two expressions the owner set.
    const QRegularExpression regular = filterRegularExpression();
    // An empty regular expression counts as unset. If the QRegExp is empty too, it matches at
    // position 0 and each row with a column to search passes.
    const bool useRegular = !regular.pattern().isEmpty();
    const QRegExp expression = filterRegExp();
    for (int column : filterColumns) {
        const QString text = source->index(sourceRow, column, sourceParent).data(Qt::DisplayRole).toString();
        if (useRegular ? regular.match(text).hasMatch() : expression.indexIn(text) >= 0)
            return true;
    }
    return false;
}
