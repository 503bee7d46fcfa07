/*
 * Presents a JSON document as a two-column tree, keys in column 0 and values in column 1. The file
 * and device loaders end in loadJson, which parses the bytes and swaps the whole item tree within
 * a model reset; toJsonDocument walks the tree back into JSON. A model index carries a raw pointer
 * to its JsonTreeItem, so an index must not be used after the next successful load. The root item
 * stands for the document itself and never gets an index.
 */
#include "QJsonModel.h"

#include "JsonTreeItem.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Rebuilds a value depth first, recursing once per nesting level. For {"a":[1,2]} the object asks
// for the value of child "a", whose array appends its two children in row order. Children of an
// object that share a key collapse into one entry, the last.
QJsonValue toJsonValue(const JsonTreeItem *item)
{
    if (item->type() == QJsonValue::Object) {
        QJsonObject object;
        for (int i = 0; i < item->childCount(); ++i) {
            const JsonTreeItem *child = item->child(i);
            object.insert(child->key(), toJsonValue(child));
        }
        return object;
    }
    if (item->type() == QJsonValue::Array) {
        QJsonArray array;
        for (int i = 0; i < item->childCount(); ++i)
            array.append(toJsonValue(item->child(i)));
        return array;
    }
    return item->value();
}

} // namespace

QJsonModel::QJsonModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_root(new JsonTreeItem)
    , m_headers{QStringLiteral("key"), QStringLiteral("value")}
{
    // Until a document is loaded the tree stands for an empty object.
    m_root->setType(QJsonValue::Object);
}

QJsonModel::QJsonModel(const QString &fileName, QObject *parent)
    : QJsonModel(parent)
{
    // A failed load leaves the empty object made by the delegated constructor; the result is not
    // passed on to the caller.
    loadFile(fileName);
}

QJsonModel::QJsonModel(QIODevice *device, QObject *parent)
    : QJsonModel(parent)
{
    loadDevice(device);
}

QJsonModel::QJsonModel(const QByteArray &json, QObject *parent)
    : QJsonModel(parent)
{
    loadJson(json);
}

QJsonModel::~QJsonModel()
{
    delete m_root;
}

bool QJsonModel::loadFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const bool ok = loadDevice(&file);
    file.close();
    return ok;
}

bool QJsonModel::loadDevice(QIODevice *device)
{
    if (!device)
        return false;
    return loadJson(device->readAll());
}

bool QJsonModel::loadJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Tested before the reset begins, so input that does not parse, empty input included, leaves
    // the present tree and its indexes untouched.
    if (document.isNull()) {
        qDebug() << Q_FUNC_INFO << "cannot load json";
        return false;
    }
    // Deleting the root invalidates the item pointers held in existing indexes; the reset makes
    // views and persistent indexes let go of them.
    beginResetModel();
    delete m_root;
    if (document.isArray()) {
        m_root = JsonTreeItem::fromJson(document.array());
        m_root->setType(QJsonValue::Array);
    } else {
        m_root = JsonTreeItem::fromJson(document.object());
        m_root->setType(QJsonValue::Object);
    }
    endResetModel();
    return true;
}

QJsonDocument QJsonModel::toJsonDocument() const
{
    const QJsonValue value = toJsonValue(m_root);
    // The root is typed Object or Array by the constructor and by loadJson, so what is not an
    // object here is an array.
    if (value.isObject())
        return QJsonDocument(value.toObject());
    return QJsonDocument(value.toArray());
}

int QJsonModel::columnCount(const QModelIndex &) const
{
    return 2;
}

int QJsonModel::rowCount(const QModelIndex &parent) const
{
    // Children hang from column 0 alone, the Qt convention for trees, and parent() answers with
    // column 0 to match.
    if (parent.column() > 0)
        return 0;
    const JsonTreeItem *item = parent.isValid() ? itemOf(parent) : m_root;
    return item ? item->childCount() : 0;
}

QModelIndex QJsonModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex checks the bounds through rowCount and columnCount, so child() is asked only for a
    // row that exists.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    const JsonTreeItem *parentItem = parent.isValid() ? itemOf(parent) : m_root;
    JsonTreeItem *child = parentItem ? parentItem->child(row) : nullptr;
    if (!child)
        return QModelIndex();
    return createIndex(row, column, child);
}

QModelIndex QJsonModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    JsonTreeItem *parentItem = itemOf(index)->parent();
    // The root has no index, so its children must report an invalid parent. In {"a":{"b":1}} the
    // parent of "b" is row 0, column 0 for "a", and the parent of "a" is invalid.
    if (!parentItem || parentItem == m_root)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

QVariant QJsonModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const JsonTreeItem *item = itemOf(index);
    if (role == Qt::DisplayRole) {
        if (index.column() == 0)
            return item->key();
        if (index.column() == 1)
            return item->value();
    } else if (role == Qt::EditRole && index.column() == 1) {
        return item->value();
    }
    return QVariant();
}

bool QJsonModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 1 || role != Qt::EditRole)
        return false;
    itemOf(index)->setValue(value.toString());
    emit dataChanged(index, index, {Qt::EditRole});
    return true;
}

QVariant QJsonModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return m_headers.value(section);
}

Qt::ItemFlags QJsonModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractItemModel::flags(index);
    if (index.isValid() && index.column() == 1) {
        // An object or array has its content in child rows, so its value cell gets no editor.
        const QJsonValue::Type type = itemOf(index)->type();
        if (type != QJsonValue::Array && type != QJsonValue::Object)
            flags |= Qt::ItemIsEditable;
    }
    return flags;
}

JsonTreeItem *QJsonModel::itemOf(const QModelIndex &index) const
{
    // Gives the pointer that index() or parent() stored; an invalid index gives null.
    return static_cast<JsonTreeItem *>(index.internalPointer());
}
