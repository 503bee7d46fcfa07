/*
 * Holds the items in memory, filled from the database by load() and changed afterwards by JSON
 * merges, and presents them as a table of 13 columns. A view's request enters through data(),
 * which finds the item of the row and hands text to display() and pictures to decoration(). Beside
 * the rows the model keeps an atomic counter for fiscal numbers, which load() sets from the
 * highest stored number, so load() has to run before numbers are drawn.
 */
#include "ItemModel.h"

#include "MasterDataResources.h"

#include "CollectionModel.h"

#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QSqlQuery>

ItemModel::ItemModel(QObject *parent)
    : CachedModel<Item>(parent)
{
    MasterDataResources::ensure();
    setObjectName(QStringLiteral("ItemModel"));
    // A scan finds its item by code, catalogue number or main barcode
    // without a walk over all items.
    setIndexedColumns({QStringLiteral("code"), QStringLiteral("part_number"), QStringLiteral("bar_code")});
}

ItemModel::~ItemModel() = default;

ItemModel *ItemModel::instance()
{
    return shared<ItemModel>();
}

ItemModel *ItemModel::existing()
{
    return static_cast<ItemModel *>(CachedModel<Item>::existing());
}

bool ItemModel::registerInstance(ItemModel *model)
{
    return registerShared(model);
}

// SQL treats a comparison with NULL as not true, so an item whose type_id is NULL is left out
// along with those of type 0.
void ItemModel::load()
{
    // flags+0 reads a MySQL SET as its bit mask; the alias comes last and
    // wins over the column of the same name.
    if (!loadRows(QStringLiteral("SELECT *, flags+0 as flags FROM item where type_id <> 0"), "Učitavanje artikala... ",
                  "Greska ucitavanja artikala iz baze", TextWithCount))
        return;
    // Reached only when the items were read; after a failed load the counter keeps its former
    // value. MAX over a table without fiscal ids still returns one row, whose NULL reads as 0.
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    if (query.exec(QStringLiteral("SELECT MAX(fiscal_id) FROM item")) && query.next()) {
        m_fiscalCounter.storeRelease(query.value(0).toInt());
        qDebug() << objectName() << "Max fiscal id" << m_fiscalCounter.loadAcquire();
    }
}

// The atomic add returns the value before the step, hence the + 1: with 41 as the stored maximum
// the first call gives 42 and the next 43. Two threads calling at once get different numbers.
int ItemModel::nextFiscalId()
{
    return m_fiscalCounter.fetchAndAddOrdered(1) + 1;
}

void ItemModel::resetFiscalIdCounter()
{
    m_fiscalCounter.storeRelease(1);
}

void ItemModel::loadJson(const QJsonArray &array, bool replace)
{
    // The merge replaces the item objects the groups point at.
    if (CollectionModel *groups = CollectionModel::existing())
        groups->dropTree();
    mergeArray(array, replace);
}

int ItemModel::columnCount(const QModelIndex &) const
{
    return 13;
}

QVariant ItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    static const char *const labels[] = {"opis",   "id",      "naziv",          "šifra",          "kataloški\nbroj",
                                         "poreska\ngrupa", "mjera", "cijena", "ikona", "verzija",
                                         "fiskalni\nid",   "fiskalni\naziv", "description"};
    // The literal 13 has to agree with the label array, with columnCount() and with the cases in
    // display(); a new column needs all four changed together.
    if (section < 0 || section >= 13)
        return QVariant();
    return QString::fromUtf8(labels[section]);
}

QVariant ItemModel::data(const QModelIndex &index, int role) const
{
    Item *item = at(index.row());
    if (!item)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return display(item, index.column());
    case Qt::DecorationRole:
        return index.column() == 0 ? decoration(item) : QVariant();
    case Qt::ToolTipRole:
        return QStringLiteral("<img src='") + item->imagePath() + QStringLiteral("'><br/>") + item->name()
               + QStringLiteral("<br/>") + QString::number(item->price(), 'f', 2) + QStringLiteral("<br/>")
               + item->description();
    case Qt::SizeHintRole: {
        const QString path = item->imagePath();
        if (path.isEmpty())
            return QVariant();
        // Asks the reader for the picture's dimensions instead of building a pixmap, as a view may
        // request size hints for many rows.
        return QImageReader(path).size();
    }
    default:
        return QVariant();
    }
}

QVariant ItemModel::display(Item *item, int column) const
{
    switch (column) {
    case 0: return item->fiscalName() + QStringLiteral("\r\n") + QString::number(item->price(), 'f', 2);
    case 1: return item->id();
    case 2: return item->name();
    case 3: return item->code();
    case 4: return item->partNumber();
    case 5: return item->taxGroup();
    case 6: return item->measure();
    case 7: return item->price();
    case 8: return item->value(QStringLiteral("icon"));
    case 9: return item->version();
    // Showing the column must not write to the database: the stored
    // number only, none drawn.
    case 10: return item->storedFiscalId();
    case 11: return item->fiscalName();
    case 12: return item->description();
    default: return QVariant();
    }
}

// The choice runs from the item's picture, to its own icon column, to a stock icon that depends on
// whether it has a discount. A picture returns at once, so the greying for a price of 0 or less
// applies to icons only.
QVariant ItemModel::decoration(Item *item) const
{
    const QString picture = item->imagePath();
    if (!picture.isEmpty())
        return QIcon(QPixmap(picture));
    const QString own = item->value(QStringLiteral("icon")).toString();
    QIcon icon(!own.isEmpty() ? own
               : item->discountId() != 0 ? QStringLiteral(":/RES/DiscountItem.png")
                                        : QStringLiteral(":/RES/Item.png"));
    if (item->price() <= 0) {
        const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
        // An icon without a readable picture has no size: it stays as it is.
        if (!sizes.isEmpty())
            icon = QIcon(icon.pixmap(sizes.first(), QIcon::Disabled, QIcon::Off));
    }
    return icon;
}
