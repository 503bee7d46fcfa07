/*
 * Labels a group-to-group link as an "item_graph" row and prints its id, child id and parent id,
 * or a fixed text for null.
 */
#include "CollectionGraph.h"

CollectionGraph::CollectionGraph()
{
    m_tableName = QStringLiteral("item_graph");
}

CollectionGraph::~CollectionGraph() = default;

QDebug operator<<(QDebug debug, const CollectionGraph *link)
{
    QDebugStateSaver saver(debug);
    if (!link)
        return debug << "Veza Kolekcija: nullptr";
    debug << "Veza Kolekcija: " << link->id() << link->value(QStringLiteral("child_id"))
          << link->value(QStringLiteral("parent_id"));
    return debug;
}
