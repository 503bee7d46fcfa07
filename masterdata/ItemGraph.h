#pragma once

#include "Record.h"

// A directed, weighted relation between two items in a named layer (table
// "item_graph"): "collection" holds the group tree, "bundle" the
// components of items sold as a set.
class ItemGraph : public Record
{
public:
    ItemGraph();
    ~ItemGraph() override;

    QString layer() const;
    int parentId() const;
    int childId() const;
    double weight() const;
    // The value of a key in `name`, written "key=value;key=value".
    QString nameValue(const QString &key) const;
};
