#pragma once

#include "CachedModel.h"
#include "Collection.h"

#include <QPointer>

class CollectionGraphModel;

// All item groups, and the group tree built from the link models, shown to
// views as a tree under the invisible Home root.
class CollectionModel : public CachedModel<Collection>
{
    Q_OBJECT

public:
    explicit CollectionModel(QObject *parent = nullptr);
    ~CollectionModel() override;

    static CollectionModel *instance();
    // The instance when one exists, without creating it.
    static CollectionModel *existing();

    void load();
    void update(const QJsonArray &array, bool replace) override;

    // The group-to-group links the tree is built from: the point-of-sale
    // core keeps that model and hands it over here.
    void setGraphModel(CollectionGraphModel *model);
    CollectionGraphModel *graphModel() const;

    // Empties the tree lists before rows they point at are replaced; the
    // next loadTree() builds it again.
    void dropTree();

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // A tree, unlike the table models the template serves.
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

public slots:
    void loadTree();
    // The group a tree index carries; null for an invalid index.
    Collection *atIndex(const QModelIndex &index);

private:
    Collection *groupOf(const QModelIndex &index) const;
    void clearLists();
    void rebuildTree();

    QPointer<CollectionGraphModel> m_graphModel;
};
