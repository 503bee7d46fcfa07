#pragma once

#include "CachedModel.h"
#include "ItemGraph.h"

#include <QMap>

// Every item relation of every layer with a positive id.
class ItemGraphModel : public CachedModel<ItemGraph>
{
    Q_OBJECT

public:
    explicit ItemGraphModel(QObject *parent = nullptr);
    ~ItemGraphModel() override;

    static ItemGraphModel *instance();
    // The relations of one layer, or of all layers for "%".
    void load(const QString &layer);
    void load() { load(QStringLiteral("%")); }
    void loadJson(const QJsonArray &array, bool replace);

    // The components of a bundle item by component id: one relation per
    // component counts, a later one (in id order) replacing an earlier one.
    QMap<int, ItemGraph *> bundle(int itemId) const;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
