#pragma once

#include "Item.h"

#include <QDebug>
#include <QList>

// An item group: an item row of type 0 whose tree lists (parents, children,
// items) the group tree rebuild fills.
class Collection : public Item
{
public:
    Collection();
    ~Collection() override;

    // The invisible root of the tree, one per process, never deleted.
    static Collection *home();

    // Items of the group and of its sub-groups; an item filed twice counts
    // twice.
    int itemCount() const;
    // The groups above, depth first, duplicates kept.
    QList<Collection *> ancestors() const;
    Collection *parentCollection() const;
    // Position among the children of the first parent (0 without parent).
    int row() const;

private:
    int itemCount(QList<const Collection *> &path) const;
    void ancestors(QList<Collection *> &result, QList<const Collection *> &path) const;
};

QDebug operator<<(QDebug debug, const Collection *collection);
