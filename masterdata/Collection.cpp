#include "Collection.h"

Collection::Collection() = default;

Collection::~Collection() = default;

Collection *Collection::home()
{
    static Collection *root = [] {
        auto *created = new Collection;
        created->setValue(QStringLiteral("id"), QVariant(QVariant::Int));
        created->setValue(QStringLiteral("name"), QStringLiteral("Home"));
        created->setValue(QStringLiteral("icon"), QStringLiteral(":/RES/home.png"));
        return created;
    }();
    return root;
}

// The walks below follow links the server sends. A group met again on the
// path it is reached by closes a cycle and is not entered again; groups
// reached along two different paths still count on each, as they should.

int Collection::itemCount() const
{
    QList<const Collection *> path;
    return itemCount(path);
}

int Collection::itemCount(QList<const Collection *> &path) const
{
    path.append(this);
    int count = items.size();
    for (const Collection *child : children) {
        if (!path.contains(child))
            count += child->itemCount(path);
    }
    path.removeLast();
    return count;
}

QList<Collection *> Collection::ancestors() const
{
    QList<Collection *> result;
    QList<const Collection *> path;
    ancestors(result, path);
    return result;
}

void Collection::ancestors(QList<Collection *> &result, QList<const Collection *> &path) const
{
    path.append(this);
    for (Collection *parent : parents) {
        if (!path.contains(parent))
            result.append(parent);
    }
    for (Collection *parent : parents) {
        if (!path.contains(parent))
            parent->ancestors(result, path);
    }
    path.removeLast();
}

Collection *Collection::parentCollection() const
{
    return parents.isEmpty() ? nullptr : parents.first();
}

int Collection::row() const
{
    const Collection *parent = parentCollection();
    if (!parent)
        return 0;
    return parent->children.indexOf(const_cast<Collection *>(this));
}

QDebug operator<<(QDebug debug, const Collection *collection)
{
    QDebugStateSaver saver(debug);
    if (!collection)
        return debug << "Grupa artikala: nullptr";
    debug << "Grupa artikala: " << collection->id() << collection->value(QStringLiteral("name"));
    return debug;
}
