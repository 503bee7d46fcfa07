/*
 * Declares the flat model of links between groups and items, from which CollectionModel fills the
 * item lists of its tree.
 */
#pragma once

#include "CachedModel.h"
#include "CollectionItem.h"

// The group-to-item links of the whole installation.
class CollectionItemModel : public CachedModel<CollectionItem>
{
    Q_OBJECT

public:
    explicit CollectionItemModel(QObject *parent = nullptr);
    ~CollectionItemModel() override;

    // One instance serves all callers, unlike CollectionGraphModel, which is handed over.
    static CollectionItemModel *instance();
    void load();
    void update(const QJsonArray &array, bool replace) override;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
