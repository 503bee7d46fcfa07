/*
 * Gives typed access to one stock row: a getter converts the value of a named column kept by the
 * Record base, and its setter writes that same column, so the row has no data fields of its own.
 * Comparing variants uses only values inside the row. Price and the item, store and location
 * look-ups may go further, through the process-wide models by id, so their answers depend on what
 * those models hold at that moment.
 */
#include "ItemStock.h"

#include "Item.h"
#include "ItemModel.h"
#include "Subject.h"
#include "SubjectModel.h"

namespace {

// Getter, setter and type registration share one constant per column, so a changed column name is
// changed in a single place and cannot leave reads and writes on different keys.
const QString itemIdColumn = QStringLiteral("item_id");
const QString subjectIdColumn = QStringLiteral("subject_id");
const QString locationIdColumn = QStringLiteral("location_id");
const QString quantityColumn = QStringLiteral("quantity");
const QString reserveColumn = QStringLiteral("reserve");
const QString colorColumn = QStringLiteral("color");
const QString sizeColumn = QStringLiteral("size");
const QString batchColumn = QStringLiteral("batch");
const QString serialColumn = QStringLiteral("serial");
const QString dotColumn = QStringLiteral("dot");
const QString producedColumn = QStringLiteral("produced");
const QString expiresColumn = QStringLiteral("expires");
const QString typeFlagColumn = QStringLiteral("type_flag");
const QString priceColumn = QStringLiteral("price");

// Store and location are both subjects and share this look-up. Id 0 stands for "none" and returns
// before the subject model is touched.
Subject *subjectOf(int id)
{
    if (id == 0)
        return nullptr;
    return static_cast<Subject *>(SubjectModel::instance()->rowsById.value(id, nullptr));
}

} // namespace

ItemStock::ItemStock()
{
    m_tableName = QStringLiteral("item_stock");
}

ItemStock::~ItemStock() = default;

int ItemStock::itemId() const
{
    return value(itemIdColumn).toInt();
}
int ItemStock::subjectId() const
{
    return value(subjectIdColumn).toInt();
}
int ItemStock::locationId() const
{
    return value(locationIdColumn).toInt();
}

// With 5 on hand and 2 in reserve this gives 5 by default and 7 with the reserve. A row that
// carries no reserve adds 0.
double ItemStock::quantity(bool withReserve) const
{
    const double onHand = value(quantityColumn).toDouble();
    return withReserve ? onHand + reserve() : onHand;
}

double ItemStock::reserve() const
{
    return value(reserveColumn).toDouble();
}
QString ItemStock::color() const
{
    return value(colorColumn).toString();
}
QString ItemStock::size() const
{
    return value(sizeColumn).toString();
}
QString ItemStock::batch() const
{
    return value(batchColumn).toString();
}
QString ItemStock::serial() const
{
    return value(serialColumn).toString();
}
QString ItemStock::dot() const
{
    return value(dotColumn).toString();
}
QDateTime ItemStock::produced() const
{
    return value(producedColumn).toDateTime();
}
QDateTime ItemStock::expires() const
{
    return value(expiresColumn).toDateTime();
}
int ItemStock::typeFlag() const
{
    return value(typeFlagColumn).toInt();
}

// The test is for the presence of the column, not for its value, so a row that carries its own
// price of 0 answers 0 and does not take the item's price.
double ItemStock::price() const
{
    if (contains(priceColumn))
        return value(priceColumn).toDouble();
    const Item *owner = item();
    return owner ? owner->price() : 0.0;
}

namespace {
// Two invalid times count as equal, one invalid and one valid as different. Valid times are
// compared in whole seconds, so 10:00:00.200 equals 10:00:00.900; a copy that lost its
// milliseconds in storage still matches.
bool sameTime(const QDateTime &a, const QDateTime &b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a.toSecsSinceEpoch() == b.toSecsSinceEpoch();
}
} // namespace

// Item, store, location, flags and quantity are not compared; a caller such as rowOfVariant() has
// to check those itself. Qt compares a null string as equal to an empty one, which makes an absent
// text match a blank one.
bool ItemStock::sameVariant(const ItemStock &other) const
{
    return size() == other.size() && color() == other.color() && batch() == other.batch()
           && serial() == other.serial() && dot() == other.dot() && sameTime(produced(), other.produced())
           && sameTime(expires(), other.expires());
}

void ItemStock::setItemId(int itemId)
{
    setValue(itemIdColumn, itemId);
}
void ItemStock::setSubjectId(int subjectId)
{
    setValue(subjectIdColumn, subjectId);
}
void ItemStock::setLocationId(int locationId)
{
    setValue(locationIdColumn, locationId);
}
void ItemStock::setQuantity(double quantity)
{
    setValue(quantityColumn, quantity);
}
void ItemStock::setReserve(double reserve)
{
    setValue(reserveColumn, reserve);
}
void ItemStock::setColor(const QString &color)
{
    setValue(colorColumn, color);
}
void ItemStock::setSize(const QString &size)
{
    setValue(sizeColumn, size);
}
void ItemStock::setBatch(const QString &batch)
{
    setValue(batchColumn, batch);
}
void ItemStock::setSerial(const QString &serial)
{
    setValue(serialColumn, serial);
}
void ItemStock::setDot(const QString &dot)
{
    setValue(dotColumn, dot);
}
void ItemStock::setProduced(const QDateTime &produced)
{
    setValue(producedColumn, produced);
}
void ItemStock::setExpires(const QDateTime &expires)
{
    setValue(expiresColumn, expires);
}
void ItemStock::setTypeFlag(int typeFlag)
{
    setValue(typeFlagColumn, typeFlag);
}

// Looked up anew on each call and not kept in the row, because a JSON merge in the item model
// replaces item objects and a kept pointer would go stale.
Item *ItemStock::item() const
{
    const int id = itemId();
    if (id == 0)
        return nullptr;
    return static_cast<Item *>(ItemModel::instance()->rowsById.value(id, nullptr));
}

Subject *ItemStock::store() const
{
    return subjectOf(subjectId());
}
Subject *ItemStock::location() const
{
    return subjectOf(locationId());
}

void ItemStock::registerColumnTypes()
{
    const QString table = QStringLiteral("item_stock");
    Record::registerColumnType(table, producedColumn, QMetaType::QDateTime);
    Record::registerColumnType(table, expiresColumn, QMetaType::QDateTime);
}

QDebug operator<<(QDebug debug, const ItemStock *stock)
{
    QDebugStateSaver saver(debug);
    if (!stock)
        return debug << "ItemStock(nullptr)";
    debug.nospace().noquote() << "Stanje zaliha: " << stock->id() << " - " << stock->name();
    return debug;
}
