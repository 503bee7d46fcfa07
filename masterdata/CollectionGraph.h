#pragma once

#include "Record.h"

#include <QDebug>

// A group placed under a parent group: a row of "item_graph" in the layer
// "collection" with weight 0 (parent NULL or 0: the Home root).
class CollectionGraph : public Record
{
public:
    CollectionGraph();
    ~CollectionGraph() override;
};

QDebug operator<<(QDebug debug, const CollectionGraph *link);
