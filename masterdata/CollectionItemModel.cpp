/*
 * Keeps the links that file items under groups, one shared instance for the process, and shows
 * them as a flat table. CollectionModel::rebuildTree() reads the rows through instance() and
 * resolves both ids itself, so after load() or update() the tree still shows the old filing until
 * loadTree() runs.
 */
#include "CollectionItemModel.h"

CollectionItemModel::CollectionItemModel(QObject *parent)
    : CachedModel<CollectionItem>(parent)
{
    setObjectName(QStringLiteral("CollectionItemModel"));
}

CollectionItemModel::~CollectionItemModel() = default;

CollectionItemModel *CollectionItemModel::instance()
{
    return shared<CollectionItemModel>();
}

void CollectionItemModel::load()
{
    loadRows(QStringLiteral("SELECT * FROM item_graph where layer = 'collection' and weight = 1"),
             "Učitavanje veza kolekcija-artikal...", "Greska ucitavanja veza kolekcija-artikal iz baze");
}

void CollectionItemModel::update(const QJsonArray &array, bool replace)
{
    qDebug() << objectName() << "json update";
    mergeArray(array, replace);
}

int CollectionItemModel::columnCount(const QModelIndex &) const
{
    return 3;
}

// Gives the raw column values, so a link under Home shows its stored NULL or 0 as parent.
QVariant CollectionItemModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    const CollectionItem *link = at(index.row());
    if (!link)
        return QVariant();
    switch (index.column()) {
    case 0: return link->id();
    case 1: return link->value(QStringLiteral("parent_id"));
    case 2: return link->value(QStringLiteral("child_id"));
    default: return QVariant();
    }
}
