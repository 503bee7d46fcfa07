/*
 * Gives typed access to a discount row and decides whether the rule may be used today. Nothing is
 * cached: getters convert the stored value at each call and setters write straight back to the
 * record, so both sides agree at once. A missing value comes out as 0, false, an empty text or an
 * invalid date.
 */
#include "Discount.h"

#include "TimeSource.h"

Discount::Discount()
{
    m_tableName = QStringLiteral("discount");
}

QString Discount::reference() const { return value(QStringLiteral("reference")).toString(); }
bool Discount::edit() const { return value(QStringLiteral("edit")).toBool(); }
double Discount::percent() const { return value(QStringLiteral("percent")).toDouble(); }
double Discount::amount() const { return value(QStringLiteral("amount")).toDouble(); }
int Discount::apply() const { return value(QStringLiteral("apply")).toInt(); }
int Discount::itemId() const { return value(QStringLiteral("item_id")).toInt(); }
int Discount::collectionId() const { return value(QStringLiteral("collection_id")).toInt(); }
QDate Discount::validFrom() const { return value(QStringLiteral("valid_from")).toDate(); }
QDate Discount::validUntil() const { return value(QStringLiteral("valid_until")).toDate(); }

void Discount::setPercent(double percent) { setValue(QStringLiteral("percent"), percent); }
void Discount::setAmount(double amount) { setValue(QStringLiteral("amount"), amount); }
void Discount::setEdit(bool edit) { setValue(QStringLiteral("edit"), edit); }
void Discount::setApply(int apply) { setValue(QStringLiteral("apply"), apply); }
void Discount::setReference(const QString &reference) { setValue(QStringLiteral("reference"), reference); }

// 0 means "not bound to an item" and is stored as an empty variant instead of a reference to row
// 0. itemId() turns it back into 0.
void Discount::setItemId(int id)
{
    setValue(QStringLiteral("item_id"), id != 0 ? QVariant(id) : QVariant());
}

// Same rule as setItemId(): 0 clears the binding.
void Discount::setCollectionId(int id)
{
    setValue(QStringLiteral("collection_id"), id != 0 ? QVariant(id) : QVariant());
}

bool Discount::isValid() const
{
    if (value(QStringLiteral("type")).toString() != QLatin1String("O"))
        return false;
    // Read once, so both limits are tested against the same day even around midnight.
    const QDate today = TimeSource::now().date();
    const QDate from = validFrom();
    // A missing limit leaves that side open, and both limits are inclusive: a rule from day 10
    // until day 20 holds on both of those days, but not on day 9 or 21.
    if (from.isValid() && today < from)
        return false;
    const QDate until = validUntil();
    return !until.isValid() || until >= today;
}

// Accepts null, and the saver restores the stream's settings on return.
QDebug operator<<(QDebug debug, const Discount *discount)
{
    QDebugStateSaver saver(debug);
    if (!discount)
        return debug << "Popust: nullptr";
    debug << "Popust: " << discount->id() << discount->name()
          << QString::number(discount->percent(), 'f', 2) + QStringLiteral("%) ")
          << QString::number(discount->amount(), 'f', 2) + QStringLiteral("EUR) ");
    return debug;
}
