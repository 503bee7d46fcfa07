/*
 * Reckons one sales line from item, tax and discount rows. setItemId() or setRecord() fills the
 * line, looking up the tax first because a line without one is not filled. Changes of price,
 * quantity or discount rows pass through recomputeDiscounts(), which folds the rows into the one
 * amount that exactDiscount() and exactTotal() read. Sums are made in Decimal and become double
 * only at the public getters. Copies share the discount rows but each keeps its own amounts.
 */
#include "ReceiptItem.h"

#include "Baza.h"
#include "Discount.h"
#include "DiscountModel.h"
#include "DocumentItemDiscount.h"
#include "DocumentItemDiscountModel.h"
#include "Item.h"
#include "ItemModel.h"
#include "PosCoreInterface.h"
#include "Tax.h"
#include "TaxModel.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const Decimal &hundredth()
{
    // Built from text because 0.01 has no exact binary double.
    static const Decimal value = Decimal::fromString(QStringLiteral("0.01"));
    return value;
}

// whole(y) / 100 for y counted in cents: halves upwards.
Decimal wholeCents(const Decimal &y)
{
    return y.roundedHalfUp(0) * hundredth();
}

} // namespace

ReceiptItem::Discounts::Discounts()
    : model(new DocumentItemDiscountModel)
{
}

ReceiptItem::Discounts::~Discounts()
{
    // The model is created without a parent, so this struct alone deletes it, when the last line
    // sharing it lets go.
    delete model;
}

ReceiptItem::ReceiptItem()
{
    // The member initialisers cover the numbers; clear() also gives the name its "?".
    clear();
}

ReceiptItem::~ReceiptItem() = default;

void ReceiptItem::clear()
{
    m_itemId = 0;
    m_price = 0;
    m_quantity = 1;
    m_discountPercent = 0;
    m_discountAmount = 0;
    m_stock = 0;
    m_taxGroup = 0;
    m_taxPercent = 0;
    m_name = QStringLiteral("?");
    m_code.clear();
    m_fiscalName.clear();
    m_measure.clear();
    // Copies that still hold the list keep it alive.
    m_discounts.reset();
}

void ReceiptItem::setPrice(double price)
{
    m_price = price;
    if (m_price != 0 && m_quantity != 0)
        recomputeDiscounts();
}

void ReceiptItem::setQuantity(double quantity)
{
    m_quantity = quantity;
    if (m_price != 0 && m_quantity != 0)
        recomputeDiscounts();
}

void ReceiptItem::setTax(int taxId)
{
    // An unknown id yields null here, which resets the tax fields and leaves tax() null; the two
    // fill methods test for that.
    auto *tax = static_cast<Tax *>(TaxModel::instance()->rowsById.value(taxId));
    if (!tax) {
        m_taxId = 0;
        m_taxGroup = 0;
        m_taxPercent = 0;
        m_tax = nullptr;
        return;
    }
    m_taxId = quint8(tax->id());
    // The rate is cut, not rounded, to a whole percent: 17.5 becomes 17.
    m_taxPercent = quint8(int(tax->percent()));
    m_taxGroup = qint8(tax->taxGroup());
    m_tax = tax;
}

// Fills the line from the cached item and keeps the quantity. An unknown item or tax empties the
// line through clear().
void ReceiptItem::setItemId(int itemId)
{
    auto *found = static_cast<Item *>(ItemModel::instance()->rowsById.value(itemId));
    if (!found) {
        qWarning() << "Artikal nije pronadjen" << itemId;
        clear();
        return;
    }
    m_item = found;
    const int taxId = found->value(QStringLiteral("tax_id")).toInt();
    setTax(taxId);
    if (!m_tax) {
        qWarning() << "Porez nije pronadjen" << taxId;
        clear();
        return;
    }
    m_itemId = quint32(found->id());
    m_name = found->name();
    m_fiscalName = found->value(QStringLiteral("fiscal_name")).toString();
    m_discountAmount = 0;
    m_discountPercent = 0;
    // Assigned directly rather than through setPrice(), and before addDiscount(), whose
    // recomputation multiplies quantity by this price.
    m_price = found->price();
    if (const int discountId = found->discountId())
        addDiscount(static_cast<Discount *>(DiscountModel::instance()->rowsById.value(discountId)));
    qDebug() << "pronadjen artikal: " << m_itemId << m_name;
}

void ReceiptItem::setRecord(const QSqlRecord &record)
{
    m_record = record;
    if (record.isEmpty()) {
        clear();
        qWarning() << "zapis artikla je prazan";
        return;
    }
    const int taxId = record.value(QStringLiteral("tax_id")).toInt();
    setTax(taxId);
    if (!m_tax) {
        qCritical() << "nije pronadjen odgovarajuci porez" << taxId << " za artikal "
                    << record.value(QStringLiteral("id")).toInt();
        return;
    }
    m_itemId = record.value(QStringLiteral("id")).toUInt();
    m_remoteId = record.value(QStringLiteral("remote_id")).toDouble();
    m_name = record.value(QStringLiteral("name")).toString();
    m_fiscalName = record.value(QStringLiteral("fiscal_name")).toString();
    m_price = record.value(QStringLiteral("price")).toDouble();
    // The column is taken as a finished amount with its sign. The percent is zeroed below, since
    // exactDiscount() would add its share on top.
    m_discountAmount = record.contains(QStringLiteral("discount")) ? record.value(QStringLiteral("discount")).toDouble()
                                                                   : 0.0;
    m_discountPercent = 0;
    if (record.contains(QStringLiteral("quantity"))) {
        m_quantity = record.value(QStringLiteral("quantity")).toDouble();
        if (m_price != 0 && m_quantity != 0)
            recomputeDiscounts();
    } else {
        m_quantity = 1;
        if (m_price != 0)
            recomputeDiscounts();
    }
    // Comes after the item id is set, because the query binds m_itemId.
    readStock();
    qDebug() << "pronadjen artikal: " << m_itemId << m_name;
}

void ReceiptItem::readStock()
{
    // What the home store received as customer less what it gave out as
    // supplier, over the completed documents. Written without MySQL's if()
    // so that it runs on SQLite too.
    QSqlQuery query = sqlQuery(QString(), QSqlDatabase());
    query.prepare(QStringLiteral(
        "SELECT sum(CASE WHEN customer_id = :pHomeIn THEN quantity ELSE 0 END - CASE WHEN supplier_id = :pHomeOut "
        "THEN quantity ELSE 0 END) as stock FROM `document` d INNER JOIN `document_item` di ON  d.id = "
        "di.document_id WHERE item_id = :pItem and d.status = 'ok'"));
    // The home store is bound to both sides, so a document from the home store to itself adds and
    // subtracts the same quantity and leaves the stock unchanged.
    const int home = PosCoreInterface::homeStoreId();
    query.bindValue(QStringLiteral(":pHomeIn"), home);
    query.bindValue(QStringLiteral(":pHomeOut"), home);
    query.bindValue(QStringLiteral(":pItem"), m_itemId);
    // A failed query leaves the previous stock in place.
    if (!execQuery(query)) {
        qCritical() << "greska ucitavanja kolicine za artikal" << m_itemId << query.lastError().text();
        return;
    }
    m_stock = query.next() ? query.value(0).toDouble() : 0.0;
}

DocumentItemDiscountModel *ReceiptItem::discountModel()
{
    if (m_discounts.isNull())
        m_discounts.reset(new Discounts);
    return m_discounts->model;
}

void ReceiptItem::removeDiscounts()
{
    if (m_discounts.isNull())
        return;
    // The map is keyed by row pointers, so its entries must go together with the rows. The list is
    // shared: copies of this line lose the rows too.
    m_discounts->fixedAmounts.clear();
    m_discounts->model->removeAllNow();
}

// Copies the discount into a new row, so the line carries its own name, percent, amount and mode,
// then reckons the whole list again.
void ReceiptItem::addDiscount(Discount *discount)
{
    if (!discount) {
        m_discountAmount = 0;
        removeDiscounts();
        return;
    }
    DocumentItemDiscountModel *model = discountModel();
    auto *row = new DocumentItemDiscount;
    row->setValue(QStringLiteral("name"), discount->name());
    row->setDiscountId(discount->id());
    row->setPercent(discount->percent());
    row->setAmount(discount->amount());
    row->setApply(discount->apply());
    row->setValue(QStringLiteral("reference"), discount->reference());
    // Must run before the insert below: removeDiscounts() empties the map and would drop the new
    // row's fixed amount with it.
    if (discount->apply() == 0)
        removeDiscounts();
    // Kept apart because recomputeDiscounts() overwrites the row's amount: a fixed 3.00 turns into
    // −3.00 there, and the next pass must start from 3.00 again.
    m_discounts->fixedAmounts.insert(row, Decimal::fromDouble(discount->amount()));
    model->append(row);
    recomputeDiscounts();
}

// Turns each row into a reduction in whole cents, writes it back negated and stores the sum as the
// line's discount amount.
void ReceiptItem::recomputeDiscounts()
{
    // The recomputation reckons discount rows. A line without rows has
    // nothing to reckon: the discount it was given directly (a percent from
    // a sale file, a stored line's "discount" column) stays as it is, or a
    // change of quantity would silently drop it.
    if (m_discounts.isNull() || m_discounts->model->rows.isEmpty())
        return;
    const Decimal base = Decimal::fromDouble(m_quantity) * Decimal::fromDouble(m_price);
    Decimal sum;
    {
        // Rows reckoned in the order they were added, so a mode 2 row takes
        // its percent of what the earlier ones left and recomputing an
        // unchanged line gives the same sum every time.
        for (Record *record : qAsConst(m_discounts->model->rows)) {
            auto *row = static_cast<DocumentItemDiscount *>(record);
            Decimal reduction;
            const Decimal percent = Decimal::fromDouble(row->percent());
            // A percent wins over an amount; the fixed amount counts only when the percent is
            // zero.
            if (!percent.isZero()) {
                // The sum is negative, so mode 2 works on the remainder. On a base of 100.00, a
                // 10% row takes 10.00 and a following mode 2 row of 10% takes 9.00, giving −19.00;
                // in another mode the second row also takes 10.00.
                const Decimal basis = row->apply() == 2 ? base + sum : base;
                // Percent times basis is already a count of cents: 10 × 25.50 = 255, so 2.55.
                reduction = wholeCents(percent * basis);
            } else {
                const auto fixed = m_discounts->fixedAmounts.constFind(row);
                // A row that is missing from the map already holds a negated amount, so it is
                // negated back: −3.00 gives a reduction of 3.00.
                reduction = fixed != m_discounts->fixedAmounts.constEnd() ? fixed.value()
                                                                          : -Decimal::fromDouble(row->amount());
            }
            row->setAmount((-reduction).toDouble());
            sum -= reduction;
            // The rows get the line's id only once the line has one.
            if (m_documentItemId != 0)
                row->setValue(QStringLiteral("document_item_id"), m_documentItemId);
        }
    }
    // The sum already contains the percent rows; a percent left here would be counted a second
    // time by exactDiscount().
    m_discountPercent = 0;
    m_discountAmount = sum.toDouble();
}

// Adds the percent's share to the fixed amount, both with their sign: −10 percent on a line of
// 50.00 makes −500 cents, so −5.00.
Decimal ReceiptItem::exactDiscount() const
{
    const Decimal amount = Decimal::fromDouble(m_discountAmount);
    if (m_discountPercent == 0)
        return amount;
    const Decimal lineAmount = Decimal::fromDouble(m_quantity) * Decimal::fromDouble(m_price);
    return amount + wholeCents(Decimal::fromDouble(m_discountPercent) * lineAmount);
}

Decimal ReceiptItem::exactTotal() const
{
    // The thousandth added before rounding to cents is the rule: a line of
    // 1.0045 totals 1.01.
    static const Decimal thousandth = Decimal::fromString(QStringLiteral("0.001"));
    // With the thousandth, rounding up starts at four tenths of a cent: 1.004 becomes 100.5 cents
    // and gives 1.01, while 1.0039 becomes 100.49 and gives 1.00.
    const Decimal lineAmount = Decimal::fromDouble(m_quantity) * Decimal::fromDouble(m_price);
    return wholeCents((lineAmount + exactDiscount() + thousandth) * Decimal::fromInt(100));
}

double ReceiptItem::discount() const
{
    return exactDiscount().toDouble();
}

double ReceiptItem::amount() const
{
    return (Decimal::fromDouble(m_quantity) * Decimal::fromDouble(m_price)).toDouble();
}

double ReceiptItem::total() const
{
    return exactTotal().toDouble();
}

double ReceiptItem::taxBase() const
{
    // The total includes the tax: 121.00 at 21 percent has a base of 100.00. The result is not
    // rounded.
    return total() * 100 / (m_taxPercent + 100);
}

double ReceiptItem::taxAmount() const
{
    const double t = total();
    // Taken as the rest of the total, so that base and tax add up to it: 121.00 − 100.00 = 21.00.
    return t - t * 100 / (m_taxPercent + 100);
}

double ReceiptItem::basePrice() const
{
    // Works on the unit price, before any discount.
    return m_price * 100 / (m_taxPercent + 100);
}
