/*
 * Keeps one line of a document: its item, stock details, quantity, price, discounts and the
 * amounts that follow from them. The setters of item, quantity, price and tax exemption end in
 * recalculate(), which evaluates the discount rows, writes the discount columns and then stores
 * total and tax. figures() does the arithmetic through LineArithmetic and remembers the last
 * result. Column writes made here go through setValue(), which tells the listening line model
 * once. Saving writes the line first and its discount rows after it, because they need its id.
 */
#include "DocumentItem.h"

#include "Discount.h"
#include "DiscountModel.h"
#include "DocumentItemDiscountModel.h"
#include "DocumentItemModel.h"
#include "Item.h"
#include "ItemModel.h"
#include "ItemStock.h"
#include "RecordJournal.h"
#include "Tax.h"
#include "TaxExempt.h"
#include "TaxExemptModel.h"
#include "TimeSource.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QLocale>
#include <QtMath>

namespace {

// Column names are shared constants because values, errors and the document id check in setValue()
// all go by the same text.
const QString colItemId = QStringLiteral("item_id");
const QString colBundleItemId = QStringLiteral("bundle_item_id");
const QString colDocumentId = QStringLiteral("document_id");
const QString colUserId = QStringLiteral("user_id");
const QString colItemStockId = QStringLiteral("item_stock_id");
const QString colDescription = QStringLiteral("description");
const QString colQuantity = QStringLiteral("quantity");
const QString colSize = QStringLiteral("size");
const QString colColor = QStringLiteral("color");
const QString colSerial = QStringLiteral("serial");
const QString colBatch = QStringLiteral("batch");
const QString colDot = QStringLiteral("dot");
const QString colProduced = QStringLiteral("produced");
const QString colExpires = QStringLiteral("expires");
const QString colPrice = QStringLiteral("price");
const QString colDiscount = QStringLiteral("discount");
const QString colDiscountPercent = QStringLiteral("discount_percent");
const QString colDelivery = QStringLiteral("delivery");
const QString colTaxId = QStringLiteral("tax_id");
const QString colTaxPercent = QStringLiteral("tax_percent");
const QString colTaxAmount = QStringLiteral("tax_amount");
const QString colTaxExemptId = QStringLiteral("tax_exempt_id");
const QString colTotal = QStringLiteral("total");
const QString colReserve = QStringLiteral("reserve");

// For optional references: 0 is stored as null, and toInt() reads null back as 0.
QVariant nullWhenZero(int value)
{
    return value != 0 ? QVariant(value) : QVariant();
}

// The lookup uses the context "QObject", so translations of these messages have to be filed under
// that context.
QString translated(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

// The discount model gets no QObject parent, so the destructor has to delete it.
DocumentItem::DocumentItem()
    : m_discounts(new DocumentItemDiscountModel)
{
    m_tableName = QStringLiteral("document_item");
}

DocumentItem::~DocumentItem()
{
    delete m_discounts;
}

// ------------------------------------------------------------ item and stock

void DocumentItem::setItemId(int itemId)
{
    // item() looks up the id just stored, so this write has to come first. Price and tax are
    // written with setValue() instead of setPrice(), so that the sums are worked out at the end
    // with all the new values in place.
    setValue(colItemId, itemId);
    if (const Item *found = item()) {
        setValue(colDescription, found->name());
        setValue(colPrice, found->price());
        // Copies of the tax id and rate are kept in the line's columns, but the arithmetic asks
        // taxPercent(), which reads the item.
        if (const Tax *tax = found->tax()) {
            setValue(colTaxId, tax->id());
            setValue(colTaxPercent, tax->percent());
        }
    } else {
        qCritical() << "Artikal nije pronadjen " << itemId << "Ne mogu da postavim cijenu, porez....";
        setValue(colDescription, QString(QLatin1String("")));
        setValue(colPrice, QVariant());
        setValue(colTaxId, QVariant());
        setValue(colTaxPercent, QVariant());
        // Null takes off all discount rows, as there is no item left for them to apply to.
        addDiscount(nullptr);
    }
    recalculate();
}

int DocumentItem::itemId() const
{
    return value(colItemId).toInt();
}

// Null both for a line without an item and for an id the item model does not hold, so callers have
// to check the result.
Item *DocumentItem::item() const
{
    const int id = itemId();
    if (id == 0)
        return nullptr;
    return static_cast<Item *>(ItemModel::instance()->rowsById.value(id));
}

// Applies the discount set on the item itself. setItemId() does not do this, so it is a separate
// call to make after the item is set. It goes through addDiscount() and so obeys the same item
// check and replacement rule.
void DocumentItem::applyItemDiscount()
{
    const Item *found = item();
    if (!found) {
        qCritical() << "Nije pronadjen artikal na stavci " << id();
        return;
    }
    const int discountId = found->discountId();
    if (discountId == 0)
        return;
    auto *discount = static_cast<Discount *>(DiscountModel::instance()->rowsById.value(discountId));
    if (!discount) {
        qCritical() << "Nije pronadjen popust " << discountId << "za primjenu na artiklu " << found->id()
                    << found->name();
        return;
    }
    addDiscount(discount);
}

// Copies the details of a stock entry into the line's own columns, so that they can be read
// without the entry. Null clears the reference and all the copied details.
void DocumentItem::setItemStock(ItemStock *stock)
{
    if (!stock) {
        setItemStockId(0);
        setSerial(QString());
        setColor(QString());
        setSize(QString());
        setBatch(QString());
        setProduced(QDateTime());
        setExpires(QDateTime());
        setDot(QString());
        qCritical() << "Primijeni zalihe nullptr";
        return;
    }
    setItemStockId(stock->id());
    setSerial(stock->serial());
    setColor(stock->color());
    setSize(stock->size());
    setBatch(stock->batch());
    setProduced(stock->produced());
    setExpires(stock->expires());
    setDot(stock->dot());
}

// ------------------------------------------------------------ columns

int DocumentItem::bundleItemId() const { return value(colBundleItemId).toInt(); }
void DocumentItem::setBundleItemId(int id) { setValue(colBundleItemId, id); }
int DocumentItem::documentId() const { return value(colDocumentId).toInt(); }

void DocumentItem::setDocumentId(int id)
{
    // setValue() resets m_writtenDocumentId to -1 for this column, so the field has to be set
    // after it. In the other order it would end as -1.
    setValue(colDocumentId, id);
    m_writtenDocumentId = id;
}

int DocumentItem::userId() const { return value(colUserId).toInt(); }
void DocumentItem::setUserId(int id) { setValue(colUserId, nullWhenZero(id)); }
int DocumentItem::itemStockId() const { return value(colItemStockId).toInt(); }
void DocumentItem::setItemStockId(int id) { setValue(colItemStockId, nullWhenZero(id)); }

QString DocumentItem::description() const
{
    // An empty description falls back to the item's current name, which is not stored by this.
    const QString own = value(colDescription).toString();
    if (!own.isEmpty())
        return own;
    if (const Item *found = item())
        return found->name();
    return QString();
}

void DocumentItem::setDescription(const QString &description) { setValue(colDescription, description); }

QString DocumentItem::text(const QString &column) const
{
    return value(column).toString();
}

// Blank text is stored as null: "  " becomes null and " 42 " becomes "42". The isEmpty() checks in
// validate() and missingFlags() therefore treat spaces as not entered.
void DocumentItem::setTrimmed(const QString &column, const QString &text)
{
    const QString trimmed = text.trimmed();
    setValue(column, trimmed.isEmpty() ? QVariant() : QVariant(trimmed));
}

QString DocumentItem::size() const { return text(colSize); }
QString DocumentItem::color() const { return text(colColor); }
QString DocumentItem::serial() const { return text(colSerial); }
QString DocumentItem::batch() const { return text(colBatch); }
QString DocumentItem::dot() const { return text(colDot); }
void DocumentItem::setSize(const QString &size) { setTrimmed(colSize, size); }
void DocumentItem::setColor(const QString &color) { setTrimmed(colColor, color); }
void DocumentItem::setSerial(const QString &serial) { setTrimmed(colSerial, serial); }
void DocumentItem::setBatch(const QString &batch) { setTrimmed(colBatch, batch); }
void DocumentItem::setDot(const QString &dot) { setTrimmed(colDot, dot); }
QDateTime DocumentItem::produced() const { return value(colProduced).toDateTime(); }
QDateTime DocumentItem::expires() const { return value(colExpires).toDateTime(); }

// A null date is stored as a null value, not as a QVariant holding an empty date.
void DocumentItem::setProduced(const QDateTime &produced)
{
    setValue(colProduced, produced.isNull() ? QVariant() : QVariant(produced));
}

void DocumentItem::setExpires(const QDateTime &expires)
{
    setValue(colExpires, expires.isNull() ? QVariant() : QVariant(expires));
}

double DocumentItem::quantity() const { return value(colQuantity).toDouble(); }

void DocumentItem::setQuantity(double quantity)
{
    // Rounded before it is stored, so the sums are built on the same quantity that the column
    // holds.
    setValue(colQuantity, LineArithmetic::roundQuantity(quantity));
    recalculate();
}

double DocumentItem::price() const { return value(colPrice).toDouble(); }

void DocumentItem::setPrice(double price)
{
    setValue(colPrice, price);
    recalculate();
}

double DocumentItem::discount() const { return value(colDiscount).toDouble(); }
double DocumentItem::discountPercent() const { return value(colDiscountPercent).toDouble(); }
double DocumentItem::delivery() const { return value(colDelivery).toDouble(); }

// Keeps the delivered quantity within the ordered one: on a line of 3, a value of 5 is stored as 3
// and -1 as 0. Delivery is no input of figures(), so nothing is recalculated.
void DocumentItem::setDelivery(double delivered)
{
    double d = LineArithmetic::roundQuantity(delivered);
    if (d < 0)
        d = 0;
    const double q = quantity();
    if (d > q)
        d = q;
    setValue(colDelivery, d);
}

int DocumentItem::taxExemptId() const { return value(colTaxExemptId).toInt(); }

void DocumentItem::setTaxExemptId(int id)
{
    setValue(colTaxExemptId, nullWhenZero(id));
    // Whether an exemption is set is an input of figures(), so tax and total have to be worked out
    // again.
    recalculate();
}

bool DocumentItem::reserve() const { return value(colReserve).toBool(); }
void DocumentItem::setReserve(bool reserve) { setValue(colReserve, reserve); }

// ------------------------------------------------------------ derived texts

QString DocumentItem::measure() const
{
    if (const Item *found = item())
        return found->measure();
    return QStringLiteral("kom");
}

QString DocumentItem::code() const
{
    if (const Item *found = item())
        return found->code();
    return QString();
}

// Empty when no exemption is set and also when its id is not in the exemption model.
QString DocumentItem::taxExemptCode() const
{
    const int id = taxExemptId();
    if (id == 0)
        return QString();
    const auto *exempt = static_cast<TaxExempt *>(TaxExemptModel::instance()->rowsById.value(id));
    return exempt ? exempt->code() : QString();
}

// Joins the details that are present, in a fixed order, such as "(red,42)" for a color and a size.
// A production date is marked with "+" and an expiry date with "-"; without any detail the text is
// empty, with no parentheses.
QString DocumentItem::variantText() const
{
    QStringList parts;
    for (const QString &part : {color(), size(), batch(), dot()}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    const QLocale locale = QLocale::system();
    const QDateTime made = produced();
    if (!made.isNull())
        parts.append(QLatin1Char('+') + locale.toString(made, QLocale::ShortFormat));
    const QDateTime until = expires();
    if (!until.isNull())
        parts.append(QLatin1Char('-') + locale.toString(until, QLocale::ShortFormat));
    if (parts.isEmpty())
        return QString();
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

// ------------------------------------------------------------ arithmetic

double DocumentItem::taxPercent() const
{
    const Item *found = item();
    return found ? found->taxPercent() : 0.0;
}

// Returns the amounts for the present inputs and computes them again just when one of the five
// differs from the remembered set. No setter has to invalidate the memo, and a changed tax rate of
// the item is noticed too. A new input must be added to the comparison, to the values passed on
// and to the remembered set, or stale amounts would be returned.
LineArithmetic::Figures DocumentItem::figures() const
{
    const double p = price();
    const double q = quantity();
    const double d = discountPercent();
    const double r = taxPercent();
    const bool exempt = taxExemptId() != 0;
    if (!m_memo.valid || m_memo.price != p || m_memo.quantity != q || m_memo.discountPercent != d
        || m_memo.rate != r || m_memo.exempt != exempt) {
        LineArithmetic::Inputs in;
        in.price = Decimal::fromDouble(p);
        in.quantity = Decimal::fromDouble(q);
        in.discountPercent = Decimal::fromDouble(d);
        in.rate = Decimal::fromDouble(r);
        in.exempt = exempt;
        m_memo.figures = LineArithmetic::figures(in);
        m_memo.price = p;
        m_memo.quantity = q;
        m_memo.discountPercent = d;
        m_memo.rate = r;
        m_memo.exempt = exempt;
        m_memo.valid = true;
    }
    return m_memo.figures;
}

// These amounts are computed on request and not read from the columns; total() therefore does not
// depend on when the total column was last written.
double DocumentItem::priceWithoutTax() const { return figures().priceWithoutTax.toDouble(); }
double DocumentItem::priceWithTax() const { return figures().priceWithTax.toDouble(); }
double DocumentItem::unitPrice() const { return figures().unitPrice().toDouble(); }
double DocumentItem::amount() const { return figures().amount.toDouble(); }
double DocumentItem::taxBase() const { return figures().taxBase.toDouble(); }
double DocumentItem::fullTaxAmount() const { return figures().fullTax.toDouble(); }
double DocumentItem::taxAmount() const { return figures().taxAmount().toDouble(); }
double DocumentItem::total() const { return figures().total().toDouble(); }

// Reaches a wanted total by changing the quantity; the price stays. setQuantity() rounds the
// result and evaluates the discounts again, so the total may end slightly beside the amount asked
// for.
void DocumentItem::setTotal(double total)
{
    Decimal quantityWanted;
    if (!LineArithmetic::quantityForTotal(Decimal::fromDouble(total), figures().total(),
                                          Decimal::fromDouble(quantity()), &quantityWanted)) {
        // No price per unit to divide by: the quantity cannot follow.
        qWarning() << "Ne mogu da izracunam kolicinu za iznos " << total << "stavke" << this;
        return;
    }
    setQuantity(quantityWanted.toDouble());
}

// ------------------------------------------------------------ discounts

void DocumentItem::addDiscount(Discount *discount)
{
    // Null means no discount: the rows are taken off now and deleted from the database when the
    // line is saved.
    if (!discount) {
        m_discounts->removeAllLater();
        recalculate();
        return;
    }
    // A discount tied to an item is refused on any other one. Its collection is not checked here;
    // acceptsDiscount() does that and has to be asked beforehand.
    if (discount->itemId() != 0 && discount->itemId() != itemId()) {
        qWarning() << discount->name() << " je popust definisan za artikal " << discount->itemId()
                   << ", i ne moze primijeniti na artikal " << itemId();
        return;
    }
    // The row receives copies of the discount's values, so the line keeps its own terms.
    auto *row = new DocumentItemDiscount;
    row->setValue(QStringLiteral("name"), discount->name());
    row->setDiscountId(discount->id());
    row->setPercent(discount->percent());
    row->setAmount(discount->amount());
    row->setApply(discount->apply());
    row->setValue(QStringLiteral("reference"), discount->reference());
    // Apply 0 replaces the discounts already on the line, other values add to them. The removal
    // has to come before the append, or it would take off the new row as well.
    if (discount->apply() == 0)
        m_discounts->removeAllLater();
    m_discounts->append(row);
    recalculate();
}

// Tells whether the discount may be put on this line, without changing it. Null is accepted
// because addDiscount() takes it as removal. A discount tied to a collection needs a known item
// that belongs to it; one tied to neither item nor collection fits every line.
bool DocumentItem::acceptsDiscount(Discount *discount) const
{
    if (!discount)
        return true;
    if (discount->itemId() != 0 && discount->itemId() != itemId())
        return false;
    if (discount->collectionId() != 0) {
        const Item *found = item();
        return found && found->isInCollection(discount->collectionId());
    }
    return true;
}

// Evaluates the discount rows against the line's amount, writes each row's resulting amount back
// and passes their sum on to the discount columns.
void DocumentItem::recomputeDiscounts()
{
    const int lineId = id();
    QVector<LineArithmetic::DiscountRow> evaluated;
    evaluated.reserve(m_discounts->rows.size());
    for (Record *record : qAsConst(m_discounts->rows)) {
        const auto *row = static_cast<DocumentItemDiscount *>(record);
        LineArithmetic::DiscountRow r;
        r.hasPercent = row->hasPercent();
        r.percent = Decimal::fromDouble(row->percent());
        r.amount = Decimal::fromDouble(row->amount());
        r.apply = row->apply();
        evaluated.append(r);
    }
    // The rows are evaluated on the absolute amount, so a refund gives the same figures as a sale.
    // With an amount of -100 they work on 100, and the sign is put back on the sum below.
    const Decimal sum = LineArithmetic::evaluateDiscounts(figures().amount.abs(), evaluated);
    // Entry i of evaluated belongs to row i of the model, so the rows must not be added, removed
    // or reordered between the two loops.
    for (int i = 0; i < evaluated.size(); ++i) {
        auto *row = static_cast<DocumentItemDiscount *>(m_discounts->rows.at(i));
        row->setAmount(evaluated.at(i).amount.toDouble());
        // A line not saved yet has id 0; its rows get the line's id in dbSave().
        if (lineId != 0)
            row->setValue(QStringLiteral("document_item_id"), lineId);
    }
    // A refund line carries a negative discount.
    applyDiscountSum(quantity() >= 0 ? sum : -sum);
}

// Sets the discount directly, without a discount row. It holds until the next recalculate(), which
// derives both columns from the rows again.
void DocumentItem::setDiscount(double discount)
{
    applyDiscountSum(Decimal::fromDouble(discount));
}

void DocumentItem::applyDiscountSum(const Decimal &sum)
{
    const Decimal a = figures().amount;
    // Without an amount there is nothing to take a percentage of, so both columns become 0.
    if (a.isZero()) {
        setValue(colDiscount, 0);
        setValue(colDiscountPercent, 0);
        return;
    }
    // The rounded percent wins: the amount follows from it, not from the sum.
    const LineArithmetic::LineDiscount d = LineArithmetic::lineDiscount(sum, a);
    setValue(colDiscount, d.amount.toDouble());
    setValue(colDiscountPercent, d.percent.toDouble());
}

// Brings the derived columns up to date. The discounts come first because they write
// discount_percent, which is an input of figures(); taken earlier, the figures would still carry
// the old percentage. The setters call this after storing their value.
void DocumentItem::recalculate()
{
    recomputeDiscounts();
    const LineArithmetic::Figures f = figures();
    setValue(colTotal, f.total().toDouble());
    setValue(colTaxAmount, f.fullTax.toDouble());
}

// ------------------------------------------------------------ checks

void DocumentItem::validate()
{
    const double withTax = priceWithTax();
    // The tolerance lets a price through that is negative by no more than a rounding remainder.
    if (withTax < 0 && qAbs(withTax) > LineArithmetic::zeroTolerance)
        setError(colPrice, translated("Neispravna cijena"));
    else
        setError(colPrice, QVariant());

    // A refund line has a negative amount and a discount of the same sign:
    // it is checked as its mirror image, so its sign alone is no fault.
    double d = discount();
    // With amount -100, a discount of -10 is compared as 10 against 100 and passes, while -120
    // becomes 120 and is reported.
    double a = amount();
    if (a < 0) {
        d = -d;
        a = -a;
    }
    // A relative comparison, so floating point noise is not taken for an excess:
    // 0.30000000000000004 against 0.3 counts as equal. With an amount of 0 just an exact 0 is
    // equal.
    const bool equal = qAbs(d - a) * 1e12 <= qMin(qAbs(d), qAbs(a));
    if (d > a && !equal)
        setError(colDiscount, translated("Popust ne može biti veći od iznosa"));
    else
        setError(colDiscount, QVariant());

    // All faults of the stock details are gathered under the stock column, one to a line. Without
    // an item the flags are 0, and just the check for a production date in the future remains.
    QStringList messages;
    const Item *found = item();
    const int flags = found ? found->flags() : 0;
    if ((flags & Item::Size) && size().isEmpty())
        messages << translated("Nije odabrana veličina");
    if ((flags & Item::Color) && color().isEmpty())
        messages << translated("Nije odabrana boja");
    if ((flags & Item::Batch) && batch().isEmpty())
        messages << translated("Nije unesena serija");
    if ((flags & Item::Serial) && serial().isEmpty())
        messages << translated("Nije unesen serijski broj");
    if ((flags & Item::Expires) && !expires().isValid())
        messages << translated("Nije unesen ispravan datum isteka");
    const QDateTime made = produced();
    // Compared by day and for every item, flagged or not; a time later today is accepted.
    if (!made.isNull() && made.date() > TimeSource::now().date())
        messages << translated("Datum proizvodnje ne može biti u budućnosti");
    if ((flags & Item::Produced) && !made.isValid())
        messages << translated("Datum proizvodnje nije ispravan");
    if (flags & Item::DOT) {
        if (dot().isEmpty())
            messages << translated("Nije unesen DOT");
        if (dot().size() != 4)
            messages << translated("Nije unesen ispravan DOT");
    }
    setError(colItemStockId, messages.isEmpty() ? QVariant() : QVariant(messages.join(QLatin1Char('\n'))));
}

// Returns the item's required details that are still lacking, as a mask of the same Item flags.
// With a stock entry given, its values are tested, otherwise those of the line. An item that
// requires size and serial, on a line with just a size, gives Item::Serial.
int DocumentItem::missingFlags(ItemStock *stock) const
{
    const Item *found = item();
    const int flags = found ? found->flags() : 0;
    if (flags == 0)
        return 0;

    const int stockId = stock ? stock->id() : itemStockId();
    const QString sizeText = stock ? stock->size() : size();
    const QString colorText = stock ? stock->color() : color();
    const QString batchText = stock ? stock->batch() : batch();
    const QString serialText = stock ? stock->serial() : serial();
    const QString dotText = stock ? stock->dot() : dot();
    const QDateTime madeAt = stock ? stock->produced() : produced();
    const QDateTime expiresAt = stock ? stock->expires() : expires();

    // Compared to the second, as the rows carry no finer time.
    const qint64 now = TimeSource::now().toSecsSinceEpoch();
    int missing = 0;
    if ((flags & Item::Stock) && stockId == 0)
        missing |= Item::Stock;
    if ((flags & Item::Size) && sizeText.isEmpty())
        missing |= Item::Size;
    if ((flags & Item::Color) && colorText.isEmpty())
        missing |= Item::Color;
    if ((flags & Item::Batch) && batchText.isEmpty())
        missing |= Item::Batch;
    if ((flags & Item::Serial) && serialText.isEmpty())
        missing |= Item::Serial;
    if ((flags & Item::DOT) && dotText.isEmpty())
        missing |= Item::DOT;
    // Here a date that is present can count as missing too: production after this moment, or
    // expiry before it. An expiry equal to the current second still passes.
    if ((flags & Item::Produced) && (madeAt.isNull() || madeAt.toSecsSinceEpoch() > now))
        missing |= Item::Produced;
    if ((flags & Item::Expires) && (expiresAt.isNull() || now > expiresAt.toSecsSinceEpoch()))
        missing |= Item::Expires;
    return missing;
}

bool DocumentItem::sameStock(const DocumentItem *other) const
{
    if (!other || itemStockId() != other->itemStockId())
        return false;
    // The same stock entry settles it. When both lines have none, the details typed into them
    // decide; the serial number takes no part.
    if (itemStockId() != 0)
        return true;
    return size() == other->size() && color() == other->color() && batch() == other->batch()
           && produced() == other->produced() && expires() == other->expires() && dot() == other->dot();
}

// ------------------------------------------------------------ record

bool DocumentItem::isModified() const
{
    // Discount rows taken off and not yet deleted are a change too.
    if (!m_discounts->removed().isEmpty())
        return true;
    for (const Record *row : qAsConst(m_discounts->rows)) {
        if (row->isModified())
            return true;
    }
    // The qualified call asks about the line's own columns; the discount rows were covered above.
    return Record::isModified();
}

// The point where column writes are noticed. A direct write of the document id invalidates
// m_writtenDocumentId, which setDocumentId() then fills again.
void DocumentItem::setValue(const QString &column, const QVariant &value)
{
    Record::setValue(column, value);
    if (column == colDocumentId)
        m_writtenDocumentId = -1;
    reportChange();
}

void DocumentItem::fromJson(const QJsonObject &object)
{
    Record::fromJson(object);
    // The columns were replaced as a whole, so the remembered document id no longer counts, and
    // the listener is told.
    m_writtenDocumentId = -1;
    reportChange();
}

QJsonObject DocumentItem::toJson() const
{
    QJsonObject object = Record::toJson();
    QJsonArray discountRows;
    for (const Record *row : qAsConst(m_discounts->rows))
        discountRows.append(row->toJson());
    object.insert(QStringLiteral("documentItemDiscount"), discountRows);
    if (taxExemptId() != 0)
        object.insert(QStringLiteral("tax_exempt_code"), taxExemptCode());
    object.insert(QStringLiteral("basePrice"), priceWithoutTax());
    // insert() replaces an existing key, so the freshly computed total is exported instead of the
    // stored column.
    object.insert(colTotal, total());
    return object;
}

Record *DocumentItem::fromSqlRecord(const QSqlRecord &row)
{
    Record::fromSqlRecord(row);
    if (!m_discounts)
        m_discounts = new DocumentItemDiscountModel;
    // The line's id is known just after the record has been read, so the discounts are loaded
    // after it.
    m_discounts->load(id());
    m_writtenDocumentId = -1;
    reportChange();
    return this;
}

void DocumentItem::dbDetach()
{
    Record::dbDetach();
    // The copy must not delete rows of the line it was copied from.
    m_discounts->dropRemoved();
    for (Record *row : qAsConst(m_discounts->rows))
        row->dbDetach();
    // The rows stay with the copy, but the index by their former ids is emptied; dbSave() enters
    // them again under new ids.
    m_discounts->rowsById.clear();
    m_writtenDocumentId = -1;
    reportChange();
}

bool DocumentItem::dbSave()
{
    return dbSave(nullptr);
}

// Besides changed columns, a line never written and pending work in the discount model call for a
// save.
bool DocumentItem::needsSave() const
{
    return m_state == New || Record::isModified() || m_discounts->hasWork();
}

// Writes the line, deletes the discounts taken off, then writes the remaining ones. False can come
// after some of these steps were done; nothing is rolled back here, so undoing them is up to the
// caller.
bool DocumentItem::dbSave(RecordJournal *journal)
{
    if (!needsSave())
        return true;
    // The journal is given the record before the write, while it still has its earlier state.
    if (journal)
        journal->keep(this);
    if (!Record::dbSave())
        return false;
    // Read after the save, as a new line has its id just from then on.
    const int lineId = id();
    // A discount that cannot be written fails its line: the line's error
    // then names the discount's reason.
    if (!m_discounts->dbDeleteRemoved(journal)) {
        m_lastError = QStringLiteral("popust stavke nije obrisan: ") + m_discounts->writeError;
        return false;
    }
    if (journal) {
        for (Record *row : qAsConst(m_discounts->rows))
            journal->keep(row);
    }
    m_discounts->setDocumentItemId(lineId);
    for (Record *row : qAsConst(m_discounts->rows)) {
        const int old = row->id();
        if (!row->dbSave()) {
            m_lastError = QStringLiteral("popust stavke nije sačuvan: ") + row->lastError();
            return false;
        }
        const int now = row->id();
        // A new row changes its id on saving, for example from 0 to 57, and is indexed again. The
        // old key is removed just when it points to this row, since several new rows can share id
        // 0.
        if (now != old) {
            if (m_discounts->rowsById.value(old) == row)
                m_discounts->rowsById.remove(old);
            m_discounts->rowsById.insert(now, row);
        }
    }
    // Work still queued in the discount model is committed now, so that a failure there fails the
    // line as well.
    if (!m_discounts->pendingUpdates.isEmpty() || !m_discounts->pendingInserts.isEmpty()
        || !m_discounts->pendingDeletes.isEmpty()) {
        m_discounts->dbCommit();
        if (m_discounts->commitErrors != 0) {
            m_lastError = QStringLiteral("popust stavke nije sačuvan: ") + m_discounts->writeError;
            return false;
        }
        return true;
    }
    return true;
}

// ------------------------------------------------------------ line model bookkeeping

void DocumentItem::setListener(DocumentItemModel *model)
{
    m_listener = model;
    m_changeReported = false;
}

DocumentItemModel *DocumentItem::listener() const
{
    return m_listener.data();
}

void DocumentItem::reportChange()
{
    // One report is enough until setListener() clears the flag. The listener is also checked for
    // null, as the model may be gone.
    if (m_changeReported || m_listener.isNull())
        return;
    // Set before the call, so changes made to the line during lineChanged() do not report again.
    m_changeReported = true;
    m_listener->lineChanged(this);
}

QDebug operator<<(QDebug debug, const DocumentItem *line)
{
    // Restores the caller's spacing and quoting settings on return.
    QDebugStateSaver saver(debug);
    if (!line)
        return debug << "StavkaDokumenta: nullptr";
    debug.nospace().noquote() << "StavkaDokumenta: " << line->id() << ' ' << line->description() << ' '
                              << line->quantity() << " * " << line->unitPrice() << " - " << line->discount();
    return debug;
}
