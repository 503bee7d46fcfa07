#pragma once

#include <QList>
#include <QRegExp>
#include <QRegularExpression>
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

    // A new filter resets the proxy in one step: the base's row-by-row
    // removals make a view's header walk every row once per removed range,
    // which takes seconds on large tables.
    void setFilterFixedString(const QString &pattern);
    void setFilterWildcard(const QString &pattern);
    void setFilterRegExp(const QString &pattern);
    void setFilterRegExp(const QRegExp &regExp);
    void setFilterRegularExpression(const QString &pattern);
    void setFilterRegularExpression(const QRegularExpression &regularExpression);

public slots:
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    template<typename Setter>
    void refilter(Setter setter);

    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool m_holdRows = false;
};
