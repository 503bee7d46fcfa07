/*
 * Turns flat group rows and two sets of link rows into a tree and serves it to views. load() and
 * update() first empty the tree lists, because these hold raw pointers to rows about to be
 * replaced; loadTree() must follow to fill them again. The lists sit in the groups, in the
 * process-wide Home root and in the items, so work done here also touches the rows of ItemModel.
 * Indexes carry the group pointer itself, which is why dropTree() and rebuildTree() change the
 * lists inside a model reset.
 */
#include "CollectionModel.h"

#include "MasterDataResources.h"

#include "CollectionGraph.h"
#include "CollectionGraphModel.h"
#include "CollectionItem.h"
#include "CollectionItemModel.h"
#include "ItemModel.h"

#include <QIcon>
#include <QSet>

namespace {

// Whether `group` is `start` or lies above it: placing `group` under
// `start` would then close a cycle.
bool reachesUp(const Collection *start, const Collection *group)
{
    QList<const Collection *> pending{start};
    // A group can have several parents, so two paths may meet in one ancestor; the set keeps it
    // from being walked twice.
    QSet<const Collection *> seen{start};
    while (!pending.isEmpty()) {
        const Collection *current = pending.takeLast();
        if (current == group)
            return true;
        for (const Collection *parent : current->parents) {
            if (!seen.contains(parent)) {
                seen.insert(parent);
                pending.append(parent);
            }
        }
    }
    return false;
}

} // namespace

CollectionModel::CollectionModel(QObject *parent)
    : CachedModel<Collection>(parent)
{
    MasterDataResources::ensure();
    setObjectName(QStringLiteral("CollectionModel"));
}

// Home and the items' parent lists are shared by the process, so an extra instance that is not the
// shared one must leave them alone.
CollectionModel::~CollectionModel()
{
    // Nothing may point at the groups once they go.
    if (existing() == this)
        clearLists();
}

CollectionModel *CollectionModel::instance()
{
    return shared<CollectionModel>();
}

CollectionModel *CollectionModel::existing()
{
    return static_cast<CollectionModel *>(CachedModel<Collection>::existing());
}

// Only stores the pointer; the tree changes at the next loadTree(). Should the model be deleted
// meanwhile, the QPointer turns null and the rebuild skips the group links.
void CollectionModel::setGraphModel(CollectionGraphModel *model)
{
    m_graphModel = model;
}

CollectionGraphModel *CollectionModel::graphModel() const
{
    return m_graphModel;
}

// Leaves the tree empty: the new rows show up in it only after loadTree().
void CollectionModel::load()
{
    dropTree();
    loadRows(QStringLiteral("SELECT id, name, type_id, version FROM item where type_id = 0"),
             "Učitavanje grupe artikala...", "Greska ucitavanja grupe artikala iz baze");
}

void CollectionModel::update(const QJsonArray &array, bool replace)
{
    qDebug() << objectName() << "json update";
    // The merge lets go of the group objects it replaces: nothing in the
    // tree may point at them by then.
    dropTree();
    mergeArray(array, replace);
}

// The reset makes views let go of their indexes, whose group pointers may soon be freed.
void CollectionModel::dropTree()
{
    runOnModelThread([this] {
        beginResetModel();
        clearLists();
        endResetModel();
    });
}

// Sends no model signals, so callers that have views attached wrap it in a reset.
void CollectionModel::clearLists()
{
    Collection *home = Collection::home();
    home->parents.clear();
    home->children.clear();
    home->items.clear();
    for (Record *row : qAsConst(rows)) {
        auto *group = static_cast<Collection *>(row);
        group->parents.clear();
        group->children.clear();
        group->items.clear();
    }
    // Asks for an existing item model only: clearing must not create and load one.
    if (ItemModel *items = ItemModel::existing()) {
        for (Record *row : qAsConst(items->rows))
            static_cast<Item *>(row)->parents.clear();
    }
}

void CollectionModel::loadTree()
{
    runOnModelThread([this] { rebuildTree(); });
}

// Fills both ends of each accepted link, the parent's list and the child's or item's parent list.
// Lists keep the order of the link rows, and a link stored twice is entered twice. Must run on the
// model's thread, which loadTree() sees to.
void CollectionModel::rebuildTree()
{
    // Taken (and loaded, on first use) before the reset starts.
    ItemModel *items = ItemModel::instance();
    CollectionItemModel *links = CollectionItemModel::instance();
    beginResetModel();
    clearLists();
    Collection *home = Collection::home();

    if (m_graphModel) {
        for (Record *row : qAsConst(m_graphModel->rows)) {
            const auto *link = static_cast<CollectionGraph *>(row);
            auto *child = static_cast<Collection *>(rowsById.value(link->value(QStringLiteral("child_id")).toInt()));
            if (!child) {
                qWarning() << objectName() << "Nije pronadjen child id" << link;
                continue;
            }
            const int parentId = link->value(QStringLiteral("parent_id")).toInt();
            // NULL turns into 0 through toInt(), so both spellings of "no parent" land under Home.
            Collection *parent = parentId == 0 ? home : static_cast<Collection *>(rowsById.value(parentId));
            if (!parent)
                continue;
            // Links come from the server: one that would put a group below
            // itself is left out, so the tree stays a tree.
            if (reachesUp(parent, child)) {
                qWarning() << objectName() << "Veza grupa pravi krug, preskacem" << link;
                continue;
            }
            parent->children.append(child);
            child->parents.append(parent);
        }
    }

    // Item links need no circle test, since items have no children. They are entered even when no
    // graph model is set.
    for (Record *row : qAsConst(links->rows)) {
        const auto *link = static_cast<CollectionItem *>(row);
        const int parentId = link->collectionId();
        Collection *parent = parentId == 0 ? home : static_cast<Collection *>(rowsById.value(parentId));
        auto *item = static_cast<Item *>(items->rowsById.value(link->itemId()));
        if (parent && item) {
            parent->items.append(item);
            item->parents.append(parent);
        } else {
            qWarning() << objectName() << "Greska ucitavanja stabla: parent " << link->value(QStringLiteral("parent_id"))
                       << "child" << link->value(QStringLiteral("child_id"));
        }
    }
    endResetModel();
}

// An invalid index stands for Home here, as views use it to ask for the top level; atIndex()
// answers null for it instead.
Collection *CollectionModel::groupOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Collection *>(index.internalPointer()) : Collection::home();
}

Collection *CollectionModel::atIndex(const QModelIndex &index)
{
    return index.isValid() ? static_cast<Collection *>(index.internalPointer()) : nullptr;
}

int CollectionModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children, as usual for Qt tree models; otherwise every cell of a row would
    // repeat the subtree.
    if (parent.column() > 0)
        return 0;
    return groupOf(parent)->children.size();
}

bool CollectionModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

// Goes through the parent, so row 2 inside a sub-group stays in that sub-group and does not become
// row 2 of the top level.
QModelIndex CollectionModel::sibling(int row, int column, const QModelIndex &index) const
{
    return this->index(row, column, parent(index));
}

int CollectionModel::columnCount(const QModelIndex &) const
{
    return 5;
}

QModelIndex CollectionModel::index(int row, int column, const QModelIndex &parent) const
{
    // Checks row and column against rowCount() and columnCount(), so a negative or too large
    // position gives an invalid index.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    Collection *group = groupOf(parent)->children.value(row);
    return group ? createIndex(row, column, group) : QModelIndex();
}

QModelIndex CollectionModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    Collection *parent = groupOf(index)->parentCollection();
    // Home is never shown, so a group directly below it reports an invalid parent, which marks it
    // as top level.
    if (!parent || parent == Collection::home())
        return QModelIndex();
    return createIndex(parent->row(), 0, parent);
}

Qt::ItemFlags CollectionModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return QAbstractItemModel::flags(index);
}

QVariant CollectionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Collection *group = groupOf(index);
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            // The count includes sub-groups: a group with 3 items of its own and one sub-group
            // holding 2 reads "name (5)".
            return group->value(QStringLiteral("name")).toString() + QStringLiteral(" (")
                   + QString::number(group->itemCount()) + QLatin1Char(')');
        case 1: return group->id();
        case 2: return group->value(QStringLiteral("icon"));
        case 3: return group->itemCount();
        case 4: return group->value(QStringLiteral("version"));
        default: return QVariant();
        }
    }
    // The first match wins: the group's picture, then its icon column, then a bundled icon. Items
    // are tested before children, so a group having both gets the Collection icon, and one having
    // neither gets FolderHidden.
    if (role == Qt::DecorationRole && index.column() == 0) {
        const QString picture = group->imagePath();
        if (!picture.isEmpty())
            return QIcon(picture);
        const QVariant icon = group->value(QStringLiteral("icon"));
        if (icon.isValid() && !icon.isNull() && !icon.toString().isEmpty())
            return QIcon(icon.toString());
        if (!group->items.isEmpty())
            return QIcon(QStringLiteral(":/RES/Collection.png"));
        if (!group->children.isEmpty())
            return QIcon(QStringLiteral(":/RES/FolderMulti.png"));
        return QIcon(QStringLiteral(":/RES/FolderHidden.png"));
    }
    return QVariant();
}
