/*
 * Gives typed reads over the columns of a relation row and turns the ids of its two ends into
 * names through the shared subject model. The names are looked up at each call, so they follow
 * what that model holds at the moment.
 */
#include "SubjectGraph.h"

#include "SubjectModel.h"

SubjectGraph::SubjectGraph()
{
    m_tableName = QStringLiteral("subject_graph");
}

SubjectGraph::~SubjectGraph() = default;

QString SubjectGraph::layer() const { return value(QStringLiteral("layer")).toString(); }
int SubjectGraph::parentId() const { return value(QStringLiteral("parent_id")).toInt(); }
int SubjectGraph::childId() const { return value(QStringLiteral("child_id")).toInt(); }
int SubjectGraph::weight() const { return value(QStringLiteral("weight")).toInt(); }

static QString subjectName(int id)
{
    const Record *subject = SubjectModel::instance()->rowsById.value(id);
    return subject ? subject->name() : QString();
}

QString SubjectGraph::parentName() const { return subjectName(parentId()); }
QString SubjectGraph::childName() const { return subjectName(childId()); }

bool isChanged(const SubjectGraph *a, const SubjectGraph *b)
{
    // Two ids mean two separate relations, not a change of one, so the answer is false even when
    // everything else differs.
    if (a->id() != b->id())
        return false;
    if (a->version() != b->version())
        return true;
    // Reached only with equal versions: an edit that left the version alone still counts, such as
    // a weight going from 1 to 2.
    if (a->value(QStringLiteral("name")).toString() != b->value(QStringLiteral("name")).toString()
        || a->layer() != b->layer() || a->parentId() != b->parentId() || a->childId() != b->childId())
        return true;
    return a->weight() != b->weight();
}

QDebug operator<<(QDebug debug, const SubjectGraph *relation)
{
    QDebugStateSaver saver(debug);
    if (!relation)
        return debug << "Subjekat [Relacija] nullptr";
    debug.nospace() << "Subjekat [Relacija] " << relation->layer() << ": " << relation->id() << " - "
                    << relation->value(QStringLiteral("name")).toString();
    return debug;
}
