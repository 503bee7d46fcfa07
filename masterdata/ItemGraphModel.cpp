/*
 * Holds the relations between items and picks out the components of a bundle. load() reads one
 * layer or all of them, loadJson() merges a JSON array into the rows, and bundle() and data() work
 * on whatever is in memory, so a bundle is found only if its layer was loaded.
 */
#include "ItemGraphModel.h"

#include <cmath>

ItemGraphModel::ItemGraphModel(QObject *parent)
    : CachedModel<ItemGraph>(parent)
{
    setObjectName(QStringLiteral("ItemGraphModel"));
}

ItemGraphModel::~ItemGraphModel() = default;

ItemGraphModel *ItemGraphModel::instance()
{
    return shared<ItemGraphModel>();
}

void ItemGraphModel::load(const QString &layer)
{
    // Kept in named variables because loadRows() receives bare pointers into these buffers, which
    // must live until it returns.
    const QByteArray loadText = ("Učitavanje " + layer + " artikala...").toUtf8();
    const QByteArray errorText = ("Greska ucitavanja " + layer + " artikala iz baze").toUtf8();
    // The percent sign is compared as plain text to choose the query without a layer condition; it
    // is not an SQL pattern.
    if (layer == QLatin1String("%")) {
        loadRows(QStringLiteral("SELECT * FROM item_graph where id > 0"), loadText.constData(), errorText.constData());
        return;
    }
    loadRows(QStringLiteral("SELECT * FROM item_graph where id > 0 and layer = ?"), loadText.constData(),
             errorText.constData(), TextBefore, {layer});
}

void ItemGraphModel::loadJson(const QJsonArray &array, bool replace)
{
    qDebug() << objectName() << "json update" << array.size();
    mergeArray(array, replace);
}

// The map points to the model's own rows, not to copies, and is empty for an item that is no
// bundle.
QMap<int, ItemGraph *> ItemGraphModel::bundle(int itemId) const
{
    QMap<int, ItemGraph *> components;
    for (Record *row : rows) {
        auto *relation = static_cast<ItemGraph *>(row);
        if (relation->parentId() == itemId && relation->layer() == QLatin1String("bundle"))
            components.insert(relation->childId(), relation);
    }
    return components;
}

int ItemGraphModel::columnCount(const QModelIndex &) const
{
    return 6;
}

QVariant ItemGraphModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    const ItemGraph *relation = at(index.row());
    if (!relation)
        return QVariant();
    switch (index.column()) {
    case 0: return relation->id();
    case 1: return relation->layer();
    case 2: return relation->name();
    case 3:
    case 4: return QString();
    // Shown as a whole number with halves rounded away from zero: 2.5 appears as 3 and 0.4 as 0.
    case 5: return int(std::lround(relation->weight()));
    default: return QVariant();
    }
}
