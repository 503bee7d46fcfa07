/*
 * Loads and merges the links that place one group under another and shows them as a flat table of
 * four columns. CollectionModel::rebuildTree() walks these rows, so a change made here reaches the
 * group tree only at its next loadTree().
 */
#include "CollectionGraphModel.h"

CollectionGraphModel::CollectionGraphModel(QObject *parent)
    : CachedModel<CollectionGraph>(parent)
{
    setObjectName(QStringLiteral("CollectionGraphModel"));
}

CollectionGraphModel::~CollectionGraphModel() = default;

void CollectionGraphModel::load()
{
    loadRows(QStringLiteral("SELECT * FROM item_graph where layer = 'collection' and weight = 0 "),
             "Učitavanje stabla za grupe artikala...", "Greska ucitavanja stabla za grupe artikala iz baze");
}

// The tree lists hold groups, never links, so replacing link rows leaves no stale pointer in them.
void CollectionGraphModel::update(const QJsonArray &array, bool replace)
{
    qDebug() << objectName() << "json update";
    mergeArray(array, replace);
}

int CollectionGraphModel::columnCount(const QModelIndex &) const
{
    return 4;
}

// Parent comes before child here, the reverse of the debug output.
QVariant CollectionGraphModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    const CollectionGraph *link = at(index.row());
    if (!link)
        return QVariant();
    switch (index.column()) {
    case 0: return link->id();
    case 1: return link->value(QStringLiteral("parent_id"));
    case 2: return link->value(QStringLiteral("child_id"));
    case 3: return link->value(QStringLiteral("version"));
    default: return QVariant();
    }
}
