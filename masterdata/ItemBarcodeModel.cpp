/*
 * Keeps the extra barcodes in memory, finds the item behind a scanned text and lists the barcodes
 * in a table. The rows hold only the item's id, so data() fetches name and price from ItemModel
 * each time a cell is drawn.
 */
#include "ItemBarcodeModel.h"

#include "Item.h"
#include "ItemModel.h"

namespace {
const QString barcodeColumn = QStringLiteral("barcode");
}

ItemBarcodeModel::ItemBarcodeModel(QObject *parent)
    : CachedModel<ItemBarcode>(parent)
{
    setObjectName(QStringLiteral("ItemBarcodeModel"));
    // findItemId() searches through this column's index, so the column has to be registered here.
    setIndexedColumns({barcodeColumn});
}

ItemBarcodeModel::~ItemBarcodeModel() = default;

ItemBarcodeModel *ItemBarcodeModel::instance()
{
    return shared<ItemBarcodeModel>();
}

void ItemBarcodeModel::load()
{
    loadRows(QStringLiteral("SELECT * FROM item_barcode"), "Učitavanje barkodova...",
             "Greska ucitavanja barkodova iz baze");
}

void ItemBarcodeModel::update(const QJsonArray &array, bool replace)
{
    qDebug() << objectName() << "json update";
    mergeArray(array, replace);
}

// Zero also comes back for a row whose item_id is empty, so callers can treat 0 as no item.
int ItemBarcodeModel::findItemId(const QString &barcode)
{
    // Answered by the column index: the first row in model order, as a
    // walk over the rows would find it.
    const ItemBarcode *row = find(barcodeColumn, barcode);
    return row ? row->value(QStringLiteral("item_id")).toInt() : 0;
}

int ItemBarcodeModel::columnCount(const QModelIndex &) const
{
    return 4;
}

QVariant ItemBarcodeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0: return tr("id");
    case 1: return tr("barkod");
    case 2: return tr("artikal");
    case 3: return tr("cijena");
    default: return QVariant();
    }
}

QVariant ItemBarcodeModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    const ItemBarcode *row = at(index.row());
    if (!row)
        return QVariant();
    // A lambda, so that the item is looked up only for the two columns that need it.
    const auto item = [row] {
        return static_cast<Item *>(ItemModel::instance()->rowsById.value(row->value(QStringLiteral("item_id")).toInt()));
    };
    switch (index.column()) {
    case 0: return row->id();
    case 1: return row->value(barcodeColumn);
    case 2: {
        const Item *found = item();
        // A barcode may point to an item that is not loaded; the row then shows this text and an
        // empty price.
        return found ? QVariant(found->name()) : QVariant(tr("No item found for barcode "));
    }
    case 3: {
        const Item *found = item();
        // This is the price of one unit of the item, not multiplied by the barcode's quantity.
        return found ? QVariant(found->price()) : QVariant();
    }
    default:
        return QVariant();
    }
}
