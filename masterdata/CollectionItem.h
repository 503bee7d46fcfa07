#pragma once

#include "Record.h"

class Collection;
class Item;

// An item filed in a group: a row of "item_graph" in the layer
// "collection" with weight 1 (parent NULL or 0: the Home root).
class CollectionItem : public Record
{
public:
    CollectionItem();
    ~CollectionItem() override;

    int collectionId() const;
    int itemId() const;
    // The group and the item of the link in their models; null when absent.
    Collection *collection() const;
    Item *item() const;
};
