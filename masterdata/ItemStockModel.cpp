/*
 * Keeps stock rows as a table and, beside it, an index from item id to that item's rows, which
 * sales use to find the row they move. Rows arrive from a database query, a ready list or a JSON
 * array; the first two go through resetRows(), which swaps the whole table in one model reset,
 * while JSON is merged into the present rows. The index holds bare pointers to rows the table
 * holds, so the two have to change together. Filters set on the model take effect only at the next
 * load().
 */
#include "ItemStockModel.h"

#include "Baza.h"
#include "Item.h"
#include "MasterDataResources.h"
#include "Subject.h"

#include <QDate>
#include <QFont>
#include <QIcon>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Returns a reference to the slot itself, so that instance() can fill it and the destructor can
// empty it through the same function.
ItemStockModel *&processModel()
{
    static ItemStockModel *model = nullptr;
    return model;
}

QVariant nameOf(const Record *record)
{
    return record ? QVariant(record->name()) : QVariant();
}

// A later row of an id takes the place of the earlier one, which nobody
// holds yet.
void keep(QMap<int, Record *> &index, int key, ItemStock *row)
{
    auto found = index.find(key);
    if (found == index.end()) {
        index.insert(key, row);
        return;
    }
    delete found.value();
    found.value() = row;
}

// The same for the by-item index: the later row takes the earlier one's
// place in its item's list.
void indexByItem(QHash<int, QList<ItemStock *>> &byItem, ItemStock *row, ItemStock *replaced)
{
    if (replaced) {
        QList<ItemStock *> &old = byItem[replaced->itemId()];
        const int position = old.indexOf(replaced);
        if (position >= 0 && replaced->itemId() == row->itemId()) {
            old[position] = row;
            return;
        }
        old.removeAll(replaced);
    }
    byItem[row->itemId()].append(row);
}

} // namespace

ItemStockModel::ItemStockModel(QObject *parent)
    : SyncTableTemplate<ItemStock>(parent)
{
    MasterDataResources::ensure();
    setObjectName(QStringLiteral("ItemStockModel"));
}

ItemStockModel::~ItemStockModel()
{
    // Child and dialog models are destroyed through here too; the check keeps them from clearing
    // the slot of the process-wide model.
    if (processModel() == this)
        processModel() = nullptr;
    m_byItem.clear();
}

ItemStockModel *ItemStockModel::instance()
{
    if (!processModel()) {
        processModel() = new ItemStockModel;
        // A new model has item id 0 and an empty exclusion mask, so load(0) filters nothing and
        // reads the whole table.
        processModel()->load(0);
    }
    return processModel();
}

ItemStockModel *ItemStockModel::existing()
{
    return processModel();
}

// The child lists the same row objects, not copies, so a change made to a row through either model
// is a change to both. As a QObject child it is destroyed with this model at the latest.
ItemStockModel *ItemStockModel::forItem(int itemId)
{
    auto *child = new ItemStockModel(this);
    const QList<ItemStock *> list = m_byItem.value(itemId);
    for (ItemStock *row : list) {
        if (row->typeFlag() & ItemStock::Withheld)
            continue;
        child->addRow(row);
    }
    return child;
}

ItemStock *ItemStockModel::rowOfVariant(int itemId, int storeId, const ItemStock &variant) const
{
    // constFind leaves the index untouched for an unknown item, where operator[] on a non-const
    // hash would insert an empty list.
    const auto found = m_byItem.constFind(itemId);
    if (found == m_byItem.constEnd())
        return nullptr;
    for (ItemStock *row : found.value()) {
        if (row->subjectId() == storeId && row->locationId() == 0 && row->typeFlag() == 0 && row->sameVariant(variant))
            return row;
    }
    return nullptr;
}

void ItemStockModel::addIndexedRow(ItemStock *row)
{
    addRow(row);
    m_byItem[row->itemId()].append(row);
}

// The list is found through the row's present item id, so this has to be called before that id is
// changed. The row itself is not deleted.
void ItemStockModel::unindexRow(ItemStock *row)
{
    if (!row)
        return;
    auto found = m_byItem.find(row->itemId());
    if (found != m_byItem.end())
        found.value().removeAll(row);
}

// Reads the price column directly instead of calling price(): 4 pieces at 2.50 and 3 pieces
// without a price of their own give 10.00, whatever the item costs.
double ItemStockModel::stockValue() const
{
    const QString quantity = QStringLiteral("quantity");
    const QString price = QStringLiteral("price");
    double sum = 0.0;
    for (const Record *row : rows)
        sum += row->value(quantity).toDouble() * row->value(price).toDouble();
    return sum;
}

void ItemStockModel::storeStockId(int stockId)
{
    // An unchanged value sends no signal, which also ends the loop when two bound properties set
    // each other. The field is written before the signal, so a listener that reads it back gets
    // the new value.
    if (m_stockId == stockId)
        return;
    m_stockId = stockId;
    emit stockIdChanged(stockId);
}

void ItemStockModel::storeItemId(int itemId)
{
    if (m_itemId == itemId)
        return;
    m_itemId = itemId;
    emit itemIdChanged(itemId);
}

// Records and announces the id without reading any rows; load() takes the store as its argument
// and stores it the same way.
void ItemStockModel::setStockId(int stockId)
{
    storeStockId(stockId);
}

void ItemStockModel::setItemId(int itemId)
{
    storeItemId(itemId);
}

void ItemStockModel::resetRows(const QMap<int, Record *> &index)
{
    qDebug() << objectName() << "Model Reset, oldSize/newsize" << rows.size() << index.size();
    // The lambda refers to the caller's map, so it has to finish before this function returns.
    runOnModelThread([this, &index] {
        beginResetModel();
        const QList<Record *> old = rows;
        rowsById = index;
        rows = index.values();
        QSet<Record *> kept;
        // The new rows are observed before old ones are released, and a row found in both lists is
        // not released at all.
        for (Record *row : qAsConst(rows)) {
            row->addObserver(this);
            kept.insert(row);
        }
        QSet<Record *> released;
        for (Record *row : old) {
            // The second set lets go of a row once even if the old list named it several times.
            if (!kept.contains(row) && !released.contains(row)) {
                released.insert(row);
                releaseRow(row);
            }
        }
        endResetModel();
    });
}

void ItemStockModel::load(int stockId)
{
    m_byItem.clear();
    QDebug line = qDebug();
    line << objectName() << "Učitavanje zaliha za";
    if (stockId != 0)
        line << " magacin" << stockId << ",";
    if (m_itemId != 0)
        line << " artikal " << m_itemId;
    else
        line << " sve artikle";
    storeStockId(stockId);

    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.setForwardOnly(true);
    // A bound 0 switches its filter off: store 3 with item 0 reads all items of store 3. The mask
    // drops a row when any bit matches, so mask 1 leaves out flags 1 and 3 and keeps 2; COALESCE
    // makes a NULL flag count as 0, since NULL would fail the test and lose the row.
    query.prepare(QStringLiteral(
        "SELECT * FROM item_stock WHERE ((subject_id = :subject_id) OR (:subject_id = 0)) AND ((item_id = :item_id) "
        "or (:item_id = 0)) AND ((COALESCE(type_flag,0) & :exclude) = 0)"));
    query.bindValue(QStringLiteral(":subject_id"), stockId);
    query.bindValue(QStringLiteral(":item_id"), m_itemId);
    query.bindValue(QStringLiteral(":exclude"), int(exclude));
    if (!execQuery(query)) {
        qCritical() << objectName() << "Greska ucitavanja stanja artikala za magacin " << stockId
                    << query.lastError().text();
        return;
    }

    QMap<int, Record *> index;
    QHash<int, QList<ItemStock *>> byItem;
    while (query.next()) {
        auto *row = new ItemStock;
        row->fromSqlRecord(query.record());
        auto *replaced = static_cast<ItemStock *>(index.value(row->id(), nullptr));
        // Has to come before keep(), which deletes the replaced row that indexByItem() still
        // reads.
        indexByItem(byItem, row, replaced);
        keep(index, row->id(), row);
    }
    m_byItem = byItem;
    resetRows(index);
}

void ItemStockModel::loadRemote(int itemId)
{
    qDebug() << objectName() << "Učitavanje stanja artikla " << itemId << "po magacinima";
    storeItemId(itemId);
    QSqlQuery query = sqlQuery(Baza::instance()->database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT * FROM item_stock where item_id = ") + QString::number(itemId))) {
        qCritical() << objectName() << "Greska ucitavanja stanja artikla" << itemId << " po magacinima "
                    << query.lastError().text();
        return;
    }
    // Keyed by store, not by row id: the table shows one line per store, in order of store id, and
    // of several rows in one store the last one read remains.
    QMap<int, Record *> byStore;
    while (query.next()) {
        auto *row = new ItemStock;
        row->fromSqlRecord(query.record());
        keep(byStore, row->subjectId(), row);
    }
    resetRows(byStore);
}

// The key comes from the position in the list, so rows that share an id or have none stay
// separate: three rows get -1, -2 and -3. Afterwards rowsById cannot be searched by row id.
void ItemStockModel::setStockList(QList<ItemStock *> lst)
{
    // Negative keys in list order: the last row of the list comes first.
    QMap<int, Record *> index;
    for (int i = 0; i < lst.size(); ++i)
        index.insert(-(i + 1), lst.at(i));
    resetRows(index);
}

void ItemStockModel::update(const QJsonArray &array, bool replace)
{
    m_byItem.clear();
    QMap<int, ItemStock *> incoming;
    QList<int> order;
    // Of several elements with one id the last supplies the row, while its place in the order is
    // that of the first: ids 5, 9, 5 give the order 5, 9 with the second version of 5.
    for (const QJsonValue &element : array) {
        auto *row = new ItemStock;
        row->fromJson(element.toObject());
        const int id = row->id();
        auto found = incoming.find(id);
        if (found == incoming.end()) {
            incoming.insert(id, row);
            order.append(id);
        } else {
            delete found.value();
            found.value() = row;
        }
    }
    mergeRecords(incoming, replace);
    // The index holds the rows of this array as the model now holds them; a
    // row whose insert failed is not among them.
    runOnModelThread([this, &order] {
        for (int id : qAsConst(order)) {
            // Asks the model for the row again instead of using the one parsed above, since the
            // merge decides which object stays in the table.
            ItemStock *held = toT(rowsById.value(id, nullptr));
            if (held)
                m_byItem[held->itemId()].append(held);
        }
    });
}

void ItemStockModel::emitLoading()
{
    emit loading();
}

void ItemStockModel::emitSuccess()
{
    emit success();
}

void ItemStockModel::emitError()
{
    emit error();
}

int ItemStockModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

// 8 February 2021 lies in ISO week 6, so its short date is followed by "(0621)". Week and year are
// each padded to two digits, without which week 6 would give "621".
QString ItemStockModel::productionText(const QDateTime &produced)
{
    if (!produced.isValid())
        return QString();
    const QDate date = produced.date();
    return QLocale::system().toString(date, QLocale::ShortFormat) + QStringLiteral(" (")
        + QStringLiteral("%1").arg(date.weekNumber(), 2, 10, QLatin1Char('0'))
        + QStringLiteral("%1").arg(date.year() - 2000, 2, 10, QLatin1Char('0')) + QStringLiteral(")");
}

QVariant ItemStockModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const ItemStock *row = at(index.row());
    if (!row)
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case Id: return row->id() != 0 ? QVariant(row->id()) : QVariant();
        case ItemName: return nameOf(row->item());
        case Store: return nameOf(row->store());
        case Location: return nameOf(row->location());
        case Batch: return row->batch();
        case Color: return row->color();
        case Size: return row->size();
        case Produced: return productionText(row->produced());
        case Dot: return row->dot();
        // Uses the item's price when the row has none, so the prices shown need not add up to
        // stockValue(). Price and quantity are returned as finished text, which a sorting proxy
        // would compare as text and not as numbers.
        case Price: return QString::number(row->price(), 'f', 2);
        case Quantity: return QString::number(row->quantity(false), 'f', 2);
        default: return QVariant();
        }
    case Qt::DecorationRole:
        if (column == Location)
            return QIcon(row->typeFlag() & ItemStock::Withheld ? QStringLiteral(":/RES/Settings.png")
                                                               : QStringLiteral(":/RES/pallet.png"));
        if (column == Quantity)
            return QIcon(row->quantity(false) > 0 ? QStringLiteral(":/RES/Apply.png")
                                                  : QStringLiteral(":/RES/Erase.png"));
        return QVariant();
    case Qt::FontRole:
        if (column == Store && row->quantity(false) > 0) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        if (column == Id || column == Price || column == Quantity)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return QVariant();
    }
}

QVariant ItemStockModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case Id: return tr("ID");
    case ItemName: return tr("Artikal");
    case Store: return tr("Magacin");
    case Location: return tr("Lokacija");
    case Batch: return tr("Serija");
    case Color: return tr("Boja");
    case Size: return tr("Veličina");
    case Produced: return tr("Proizvodnja");
    case Dot: return tr("DOT");
    case Price: return tr("Cijena");
    case Quantity: return tr("Količina");
    default: return QVariant();
    }
}
