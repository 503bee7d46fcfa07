/*
 * Maps one relation row onto the generic column store of Record: each getter converts a stored
 * value and each setter writes one, with no field of its own.
 */
#include "DocumentGraph.h"

namespace {
// Stores id 0 as null; toInt() in the getters turns null back into 0, so callers see 0 for no id.
QVariant idOrNull(int id)
{
    return id != 0 ? QVariant(id) : QVariant();
}
}

DocumentGraph::DocumentGraph()
{
    m_tableName = QStringLiteral("document_graph");
}

DocumentGraph::~DocumentGraph() = default;

int DocumentGraph::parentId() const { return value(QStringLiteral("parent_id")).toInt(); }
void DocumentGraph::setParentId(int id) { setValue(QStringLiteral("parent_id"), idOrNull(id)); }
int DocumentGraph::childId() const { return value(QStringLiteral("child_id")).toInt(); }
void DocumentGraph::setChildId(int id) { setValue(QStringLiteral("child_id"), idOrNull(id)); }
QString DocumentGraph::layer() const { return value(QStringLiteral("layer")).toString(); }
void DocumentGraph::setLayer(const QString &layer) { setValue(QStringLiteral("layer"), layer); }
double DocumentGraph::weight() const { return value(QStringLiteral("weight")).toDouble(); }
void DocumentGraph::setWeight(double weight) { setValue(QStringLiteral("weight"), weight); }
