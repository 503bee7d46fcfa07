/*
 * Reads one item relation, including the settings packed into its name.
 */
#include "ItemGraph.h"

#include <QStringList>

ItemGraph::ItemGraph()
{
    m_tableName = QStringLiteral("item_graph");
}

ItemGraph::~ItemGraph() = default;

QString ItemGraph::layer() const { return value(QStringLiteral("layer")).toString(); }
int ItemGraph::parentId() const { return value(QStringLiteral("parent_id")).toInt(); }
int ItemGraph::childId() const { return value(QStringLiteral("child_id")).toInt(); }
double ItemGraph::weight() const { return value(QStringLiteral("weight")).toDouble(); }

// The first matching key wins: "a=1;b=2" gives "2" for b. A piece without an equals sign returns
// itself, and an absent key gives an empty string. Nothing is trimmed.
QString ItemGraph::nameValue(const QString &key) const
{
    const QStringList pairs = name().split(QLatin1Char(';'));
    for (const QString &pair : pairs) {
        const QStringList pieces = pair.split(QLatin1Char('='));
        if (pieces.first() == key)
            return pieces.last();
    }
    return QString();
}
