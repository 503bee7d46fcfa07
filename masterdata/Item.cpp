/*
 * Gives typed access to one item row and answers questions that need other tables: its tax,
 * groups, picture, related items and fiscal number. Most of these answers come from the shared
 * models at the moment of the call, so they depend on what those models hold then.
 * isInCollection() instead follows the parents pointers, which must have been filled beforehand.
 * fiscalId() is the one method here that runs SQL itself, under a lock common to all items.
 */
#include "Item.h"

#include "Baza.h"
#include "Collection.h"
#include "CollectionItem.h"
#include "CollectionItemModel.h"
#include "CollectionModel.h"
#include "ItemGraph.h"
#include "ItemGraphModel.h"
#include "ItemImage.h"
#include "ItemImageModel.h"
#include "ItemModel.h"
#include "TaxModel.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString fiscalIdColumn = QStringLiteral("fiscal_id");

QString text(const Record *row, const char *column)
{
    return row->value(QLatin1String(column)).toString();
}

// Fiscal ids are drawn and stored one at a time, whichever thread asks.
QMutex &fiscalIdLock()
{
    static QMutex lock;
    return lock;
}

} // namespace

Item::Item()
{
    m_tableName = QStringLiteral("item");
}

Item::~Item() = default;

QString Item::code() const { return text(this, "code"); }
QString Item::barCode() const { return text(this, "bar_code"); }
QString Item::partNumber() const { return text(this, "part_number"); }
QString Item::description() const { return text(this, "description"); }
QString Item::warranty() const { return text(this, "warranty"); }

// An empty unit reads as "kom". differs() compares through this method, so an empty unit and a
// stored "kom" count as equal.
QString Item::measure() const
{
    const QString measure = text(this, "measure");
    return measure.isEmpty() ? QStringLiteral("kom") : measure;
}

double Item::price() const { return value(QStringLiteral("price")).toDouble(); }
int Item::typeId() const { return value(QStringLiteral("type_id")).toInt(); }
int Item::flags() const { return value(QStringLiteral("flags")).toInt(); }
int Item::discountId() const { return value(QStringLiteral("discount_id")).toInt(); }
int Item::statusId() const { return value(QStringLiteral("status_id")).toInt(); }

// A fiscal name made only of blanks counts as missing, and the ordinary name takes its place.
QString Item::fiscalName() const
{
    const QString fiscal = text(this, "fiscal_name").trimmed();
    return fiscal.isEmpty() ? name() : fiscal;
}

void Item::setPrice(double price) { setValue(QStringLiteral("price"), price); }
void Item::setTaxId(int taxId) { setValue(QStringLiteral("tax_id"), taxId); }
void Item::setDescription(const QString &description) { setValue(QStringLiteral("description"), description); }

// Zero means no number and becomes a null value, because the UPDATE in fiscalId() numbers only
// rows whose column is NULL.
void Item::setFiscalId(int fiscalId)
{
    setValue(fiscalIdColumn, fiscalId != 0 ? QVariant(fiscalId) : QVariant());
}

// An equal value is not set again, so setFlag() can pass an unchanged set without causing a write
// to the record.
void Item::setFlags(int flags)
{
    if (flags != this->flags())
        setValue(QStringLiteral("flags"), flags);
}

// Switches the bits of flag and leaves the others alone: flags 5 (Stock and Color) with Serial (8)
// switched on become 13, and switching Color (4) off then gives 9.
void Item::setFlag(int flag, bool on)
{
    const int current = flags();
    // A mask of several bits counts as set only when all of them are. Flag 0 counts as set only
    // while no flag is, and switching it either way leaves the flags unchanged.
    const bool set = (current & flag) == flag && (flag != 0 || current == 0);
    if (on == set)
        return;
    setFlags(on ? (current | flag) : (current & ~flag));
}

int Item::storedFiscalId() const
{
    return value(fiscalIdColumn).toInt();
}

// Returns the known number, or draws one and tries to claim the row with it. The table decides: if
// the row already has a number, that one is adopted and the drawn one is dropped. On failure it
// returns 0 with m_lastError set and leaves the values in memory untouched, so a later call tries
// again. The lock is not recursive, so nothing called from here may call fiscalId() on the same
// thread.
int Item::fiscalId()
{
    // Read and written under the lock: another thread may be numbering
    // this very item.
    QMutexLocker locker(&fiscalIdLock());
    if (const int known = storedFiscalId())
        return known;

    const int drawn = ItemModel::instance()->nextFiscalId();
    qDebug() << "Prva prodaja artikla " << id() << name() << "dodijeljen fiskalni id " << drawn;

    // Only the fiscal id is written, and only onto a row that has none: a
    // till sharing the database may have numbered the item meanwhile.
    QSqlDatabase db = Baza::instance()->database();
    QSqlQuery update = sqlQuery(db);
    update.prepare(QStringLiteral("UPDATE item SET fiscal_id = ? WHERE id = ? AND fiscal_id IS NULL"));
    update.addBindValue(drawn);
    update.addBindValue(id());
    if (!execQuery(update)) {
        m_lastError = update.lastError().text();
        qCritical() << m_tableName << id() << "fiskalni id nije sacuvan:" << m_lastError;
        return 0;
    }
    int stored = drawn;
    // No row changed, so either the item was numbered elsewhere or it is not in the table; reading
    // it back tells which. If 57 was drawn but another till stored 41, the result is 41.
    if (update.numRowsAffected() <= 0) {
        QSqlQuery read = sqlQuery(db);
        read.prepare(QStringLiteral("SELECT fiscal_id FROM item WHERE id = ?"));
        read.addBindValue(id());
        if (!execQuery(read) || !read.next() || read.value(0).toInt() == 0) {
            m_lastError = QStringLiteral("nema artikla sa id ") + QString::number(id());
            qCritical() << m_tableName << id() << "fiskalni id nije sacuvan:" << m_lastError;
            return 0;
        }
        stored = read.value(0).toInt();
    }
    // In step with the table: the number is a stored value, not a change.
    m_changes.remove(fiscalIdColumn);
    m_values.insert(fiscalIdColumn, stored);
    return stored;
}

// Null when the tax model has no row for the item's tax_id, so callers must check. The Tax stays
// the model's own row.
Tax *Item::tax() const
{
    const int taxId = value(QStringLiteral("tax_id")).toInt();
    return static_cast<Tax *>(TaxModel::instance()->rowsById.value(taxId));
}

double Item::taxPercent() const
{
    const Tax *found = tax();
    return found ? found->percent() : 0.0;
}

// Takes the tax out of a price that includes it: 117 at 17 percent gives 117 * 100 / 117 = 100.
// Without a tax row the percentage is 0 and the price comes back unchanged.
double Item::priceWithoutTax() const
{
    return price() * 100.0 / (taxPercent() + 100.0);
}

// Falls back in two ways when the tax row is not found: with no taxes loaded the tax id itself
// serves as the group, while with taxes loaded an unknown id gives group 0. Both cases are logged
// as warnings.
int Item::taxGroup() const
{
    if (const Tax *found = tax())
        return found->taxGroup();
    const int taxId = value(QStringLiteral("tax_id")).toInt();
    if (TaxModel::instance()->rows.isEmpty()) {
        qWarning() << m_tableName << "Model poreza prazan, koristim poreze bez transliranja" << id() << name()
                   << 65 + taxId;
        return taxId;
    }
    qWarning() << m_tableName << "Nije pronadjena poreska grupa za artikal, koristim podrazumjenvanu" << id() << name();
    return 0;
}

// Tells whether the group lies anywhere above this item, not just directly. An item in group 7,
// itself filed in group 3, is in both.
bool Item::isInCollection(int collectionId) const
{
    QList<const Item *> visited;
    return isInCollection(collectionId, visited);
}

bool Item::isInCollection(int collectionId, QList<const Item *> &visited) const
{
    // Group links come from the server: a cycle must not recurse forever.
    visited.append(this);
    for (const Collection *parent : parents) {
        // The id is compared before the visited check, so a group on a cycle can still be found as
        // its own ancestor. The visited list is shared by all branches, so a group reached by two
        // paths is searched once.
        if (parent->id() == collectionId)
            return true;
        if (!visited.contains(parent) && parent->isInCollection(collectionId, visited))
            return true;
    }
    return false;
}

// Works from the item-to-group links rather than from parents. Each direct group is followed by
// its ancestors, and nothing is removed as a duplicate: two groups under one ancestor list that
// ancestor twice.
QList<Collection *> Item::collections() const
{
    QList<Collection *> result;
    const int itemId = id();
    CollectionModel *groups = CollectionModel::instance();
    for (Record *row : qAsConst(CollectionItemModel::instance()->rows)) {
        const auto *link = static_cast<CollectionItem *>(row);
        if (link->itemId() != itemId)
            continue;
        Collection *group = static_cast<Collection *>(groups->rowsById.value(link->collectionId()));
        if (!group)
            continue;
        result.append(group);
        result += group->ancestors();
    }
    return result;
}

// The picture with the highest sort value wins; on a tie the strict comparison keeps the one met
// first. Null when the item has no picture.
ItemImage *Item::image() const
{
    const int itemId = id();
    ItemImage *best = nullptr;
    for (Record *row : qAsConst(ItemImageModel::instance()->rows)) {
        auto *link = static_cast<ItemImage *>(row);
        if (link->itemId() != itemId)
            continue;
        if (!best || link->sort() > best->sort())
            best = link;
    }
    return best;
}

QString Item::imagePath() const
{
    const ItemImage *picture = image();
    return picture ? picture->path() : QString();
}

// Relations whose parent is not in the item model are skipped, and several relations to the same
// parent give one entry, as the map is keyed by item id.
QMap<int, Item *> Item::parentItems(const QString &layer) const
{
    QMap<int, Item *> result;
    const int itemId = id();
    ItemModel *model = ItemModel::instance();
    for (Record *row : qAsConst(ItemGraphModel::instance()->rows)) {
        const auto *relation = static_cast<ItemGraph *>(row);
        if (relation->childId() != itemId || relation->layer() != layer)
            continue;
        if (Record *parent = model->rowsById.value(relation->parentId()))
            result.insert(parent->id(), static_cast<Item *>(parent));
    }
    return result;
}

// Depth 1 gives the direct parents, and 0 or less gives an empty map. In a cycle where A and B are
// each other's parent, depth 2 from A returns B and also A itself.
QMap<int, Item *> Item::ancestorItems(const QString &layer, int depth) const
{
    // Level by level: the same items as walking each parent to the depth
    // left, but an item met again is not walked again, so a cycle of
    // relations ends.
    QMap<int, Item *> result;
    QList<const Item *> level{this};
    QSet<const Item *> walked{this};
    for (int step = 0; step < depth && !level.isEmpty(); ++step) {
        QList<const Item *> next;
        for (const Item *item : qAsConst(level)) {
            const QMap<int, Item *> parents = item->parentItems(layer);
            for (auto it = parents.constBegin(); it != parents.constEnd(); ++it) {
                result.insert(it.key(), it.value());
                if (!walked.contains(it.value())) {
                    walked.insert(it.value());
                    next.append(it.value());
                }
            }
        }
        level = next;
    }
    return result;
}

// Meant for two copies of the same item: different ids answer false, not true. A different version
// is enough for true; with equal versions the listed columns decide. Flags, warranty and status
// are not among them, so a change there shows only through the version.
bool Item::differs(const Item *a, const Item *b)
{
    if (a->id() != b->id())
        return false;
    if (a->version() != b->version())
        return true;
    static const char *const texts[] = {"name", "code", "icon", "fiscal_name", "part_number", "bar_code"};
    for (const char *column : texts) {
        if (text(a, column) != text(b, column))
            return true;
    }
    static const char *const numbers[] = {"tax_id", "discount_id", "type_id"};
    for (const char *column : numbers) {
        if (a->value(QLatin1String(column)).toInt() != b->value(QLatin1String(column)).toInt())
            return true;
    }
    return a->price() != b->price() || a->measure() != b->measure() || a->description() != b->description();
}

// The last character is the tax id as a letter counted from A, so tax id 2 prints C. The saver
// restores the stream's spacing and quoting for whatever the caller prints next.
QDebug operator<<(QDebug debug, const Item *item)
{
    QDebugStateSaver saver(debug);
    if (!item)
        return debug << "Artikal: nullptr";
    const int taxId = item->value(QStringLiteral("tax_id")).toInt();
    debug.nospace().noquote() << "Artikal: " << item->id() << " - " << item->name()
                    << QStringLiteral(" (") + QString::number(item->price(), 'f', 2) + QStringLiteral(") ")
                    << QString(QChar(65 + taxId));
    return debug;
}
