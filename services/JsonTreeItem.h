/*
 * A tree node with links both ways: down through an owned list, up through a plain pointer.
 * Deleting a root therefore frees the whole tree.
 */
#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

// One key/value node of a JSON document shown as a tree. Owns its children.
class JsonTreeItem
{
public:
    explicit JsonTreeItem(JsonTreeItem *parent = nullptr);
    ~JsonTreeItem();
    // A copy would hold the same child pointers, and both destructors would delete them.
    JsonTreeItem(const JsonTreeItem &) = delete;
    JsonTreeItem &operator=(const JsonTreeItem &) = delete;

    QString key() const { return m_key; }
    void setKey(const QString &key) { m_key = key; }
    QString value() const { return m_value; }
    void setValue(const QString &value) { m_value = value; }
    QJsonValue::Type type() const { return m_type; }
    void setType(QJsonValue::Type type) { m_type = type; }
    JsonTreeItem *parent() const { return m_parent; }

    // Takes ownership but leaves the item's parent alone: construct the item with this node as
    // parent, or row() searches the wrong list.
    void appendChild(JsonTreeItem *item);
    JsonTreeItem *child(int row) const;
    int childCount() const { return m_children.size(); }
    int row() const;

    static JsonTreeItem *fromJson(const QJsonValue &value, JsonTreeItem *parent = nullptr);

private:
    QString m_key;
    QString m_value;
    QJsonValue::Type m_type = QJsonValue::Null;
    QList<JsonTreeItem *> m_children;
    JsonTreeItem *m_parent = nullptr;
};
