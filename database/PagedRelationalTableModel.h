#pragma once

#include "PagedTable.h"

#include <QHash>
#include <QSqlRelationalTableModel>
#include <QSqlTableModel>

// A relational table model read in pages, whose relations never read a
// related table whole. Qt's own relational model fills a dictionary of
// every related row (the first time a relation cell is shown, to name an
// edited key, and to accept a key written) from a relation model it reads
// lazily, which left its statement reading; read whole instead, the items
// or subjects of a shop cost seconds each time the window opens. Here:
//  - a cell shows its related row's name from the select's join, and an
//    edited key's name is read for that key alone;
//  - a key written is accepted when the related table holds it, asked for
//    that key alone;
//  - relationModel() gives a model of the related table read in pages, for
//    the combo boxes that pick a related row.
class PagedRelationalTableModel : public PagedTable<QSqlRelationalTableModel>
{
public:
    explicit PagedRelationalTableModel(QObject *parent = nullptr, const QSqlDatabase &db = QSqlDatabase());

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QSqlTableModel *relationModel(int column) const override;
    void setRelation(int column, const QSqlRelation &relation) override;
    bool select() override;

private:
    // The related row's display value for a key, or an invalid value when
    // the related table has no row of that key.
    QVariant relatedValue(int column, const QVariant &key) const;

    mutable QHash<int, QSqlTableModel *> m_relationModels;
    mutable QHash<int, QHash<QString, QVariant>> m_names;
};
