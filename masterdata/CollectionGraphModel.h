#pragma once

#include "CachedModel.h"
#include "CollectionGraph.h"

// The group-to-group links. No process-wide instance of its own: the
// point-of-sale core keeps one and hands it to the group model's tree
// rebuild (CollectionModel::setGraphModel).
class CollectionGraphModel : public CachedModel<CollectionGraph>
{
    Q_OBJECT

public:
    explicit CollectionGraphModel(QObject *parent = nullptr);
    ~CollectionGraphModel() override;

    void load();
    void update(const QJsonArray &array, bool replace) override;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

public slots:
    // The tree is rebuilt by the group model; this one has nothing to do.
    void loadTree() {}
};
