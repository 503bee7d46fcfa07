#include "CollectionItem.h"

#include "Collection.h"
#include "CollectionModel.h"
#include "ItemModel.h"

CollectionItem::CollectionItem()
{
    m_tableName = QStringLiteral("item_graph");
}

CollectionItem::~CollectionItem() = default;

int CollectionItem::collectionId() const { return value(QStringLiteral("parent_id")).toInt(); }
int CollectionItem::itemId() const { return value(QStringLiteral("child_id")).toInt(); }

// Ids are unique in a model, so the index answers what a walk over the
// rows would.
Collection *CollectionItem::collection() const
{
    return static_cast<Collection *>(CollectionModel::instance()->rowsById.value(collectionId()));
}

Item *CollectionItem::item() const
{
    return static_cast<Item *>(ItemModel::instance()->rowsById.value(itemId()));
}
