/*
 * Turns a JSON value into a tree of nodes by recursion, each container creating its children and
 * then naming them. child() and row() are each other's inverse, as a tree model needs.
 */
#include "JsonTreeItem.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

JsonTreeItem::JsonTreeItem(JsonTreeItem *parent)
    : m_parent(parent)
{
}

JsonTreeItem::~JsonTreeItem()
{
    qDeleteAll(m_children);
}

void JsonTreeItem::appendChild(JsonTreeItem *item)
{
    m_children.append(item);
}

JsonTreeItem *JsonTreeItem::child(int row) const
{
    if (row < 0 || row >= m_children.size())
        return nullptr;
    return m_children.at(row);
}

int JsonTreeItem::row() const
{
    // A root has no siblings and counts as row 0.
    if (!m_parent)
        return 0;
    return m_parent->m_children.indexOf(const_cast<JsonTreeItem *>(this));
}

// Sets the parent link but does not enter the item in the parent's list; the caller appends it.
// {"a":[7]} gives root, below it "a", below that "0" with value "7".
JsonTreeItem *JsonTreeItem::fromJson(const QJsonValue &value, JsonTreeItem *parent)
{
    auto *item = new JsonTreeItem(parent);
    item->setKey(QStringLiteral("root"));
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            JsonTreeItem *child = fromJson(it.value(), item);
            child->setKey(it.key());
            // A nested object or array gets its type only here, as its own call sets none.
            child->setType(it.value().type());
            item->appendChild(child);
        }
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (int i = 0; i < array.size(); ++i) {
            JsonTreeItem *child = fromJson(array.at(i), item);
            child->setKey(QString::number(i));
            child->setType(array.at(i).type());
            item->appendChild(child);
        }
    } else {
        item->setValue(value.isNull() ? QString() : value.toVariant().toString());
        item->setType(value.type());
    }
    return item;
}
