/*
 * Reads the item_image table once into a shared in-memory model and merges later JSON arrays into
 * the same rows. The rows are there to be looked up, so the table functions answer with no columns
 * and no data.
 */
#include "ItemImageModel.h"

#include "FileModel.h"

ItemImageModel::ItemImageModel(QObject *parent)
    : CachedModel<ItemImage>(parent)
{
    setObjectName(QStringLiteral("ItemImageModel"));
}

ItemImageModel::~ItemImageModel() = default;

ItemImageModel *ItemImageModel::instance()
{
    return shared<ItemImageModel>();
}

void ItemImageModel::load()
{
    // The files first, so that links find them.
    FileModel::instance();
    loadRows(QStringLiteral("SELECT * FROM item_image"), "Učitavanje slika artikala... ",
             "Greska ucitavanja slika artikala iz baze", TextWithCount);
}

void ItemImageModel::loadJson(const QJsonArray &array, bool replace)
{
    mergeArray(array, replace);
}

// With zero columns a view attached by mistake stays blank even when links are loaded.
int ItemImageModel::columnCount(const QModelIndex &) const
{
    return 0;
}

QVariant ItemImageModel::data(const QModelIndex &, int) const
{
    return QVariant();
}

QVariant ItemImageModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}
