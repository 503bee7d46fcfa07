#pragma once

#include <QList>
#include <QSortFilterProxyModel>

// Proxy whose visible columns are lists of source columns (several joined
// into multi-line text) and whose filter searches chosen source columns.
class SortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit SortFilterProxyModel(QObject *parent = nullptr);

    // One entry per visible column: the source columns it shows. Empty: the
    // source's own columns.
    QList<QList<int>> columnMap;
    // Source columns the row filter searches.
    QList<int> filterColumns;
    QString columnSeparator = QStringLiteral("\n");

public slots:
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
};
