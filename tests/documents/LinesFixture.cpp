/*
 * Fills a new database with taxes, items and users, and puts the discount rules straight into
 * their model. The order in the constructor matters: old models go first, then the database is
 * made and filled, and only then are models used, so that they read the new rows. Static helpers
 * look up rows in these models or build separate lines and discounts for a test. The destructor
 * clears the models while the database still exists.
 */
#include "LinesFixture.h"

#include "Discount.h"
#include "DiscountModel.h"
#include "DocumentItem.h"
#include "Item.h"
#include "ItemModel.h"
#include "ItemStockModel.h"
#include "MasterDataResources.h"
#include "TaxExemptModel.h"
#include "TaxModel.h"
#include "UserModel.h"

#include <QtTest>

namespace {

// Item 10 leaves out tax_id to give a line without tax, and item 8 has a price of zero. Item 9
// names discount 3, which is not inserted here but added to the model by the constructor.
const char *const masterData = R"(
INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'PDV 21', 21, 0);
INSERT INTO tax (id, name, percent, tax_group) VALUES (2, 'PDV 7', 7, 1);
INSERT INTO tax (id, name, percent, tax_group) VALUES (3, 'PDV 0', 0, 2);
INSERT INTO tax (id, name, percent, tax_group) VALUES (4, 'PDV 9.5', 9.5, 3);
INSERT INTO tax (id, name, percent, tax_group) VALUES (5, 'PDV 10.25', 10.25, 4);
INSERT INTO tax (id, name, percent, tax_group) VALUES (6, 'PDV 20', 20, 5);
INSERT INTO tax (id, name, percent, tax_group) VALUES (7, 'PDV 10', 10, 6);
INSERT INTO tax_exempt (id, code, name) VALUES (1, 'PDV-O', 'Oslobodjeno');
INSERT INTO item (id, type_id, tax_id, code, name, price, warranty, measure) VALUES (1, 1, 1, 'K1', 'Kafa', 12.10, '24 mjeseca', 'kom');
INSERT INTO item (id, type_id, tax_id, code, name, price) VALUES (2, 2, 2, 'H2', 'Hljeb', 2.50);
INSERT INTO item (id, type_id, tax_id, code, name, price, measure) VALUES (3, 2, 3, 'N3', 'Knjiga', 5.00, 'kg');
INSERT INTO item (id, type_id, tax_id, code, name, price) VALUES (4, 2, 4, 'S4', 'Sok', 3.30);
INSERT INTO item (id, type_id, tax_id, code, name, price) VALUES (5, 2, 5, 'T5', 'Torta', 8.00);
INSERT INTO item (id, type_id, tax_id, code, name, price) VALUES (6, 2, 6, 'U6', 'Ulje', 4.20);
INSERT INTO item (id, type_id, tax_id, code, name, price) VALUES (7, 2, 7, 'V7', 'Voda', 1.00);
INSERT INTO item (id, type_id, tax_id, code, name, price) VALUES (8, 1, 1, 'Z8', 'Bez cijene', 0);
INSERT INTO item (id, type_id, tax_id, code, name, price, discount_id) VALUES (9, 1, 1, 'F9', 'Farmerke', 30.00, 3);
INSERT INTO item (id, type_id, code, name, price) VALUES (10, 2, 'X10', 'Bez poreza', 2.00);
INSERT INTO user (id, name, username, password_hash) VALUES (7, 'Marko', 'marko', '00000000000000000000000000000000');
INSERT INTO user (id, name, username, password_hash) VALUES (8, 'Ana', 'ana', '00000000000000000000000000000000')
)";

} // namespace

LinesFixture::LinesFixture(DbFixture::Engine engine)
{
    resetModels();
    MasterDataResources::ensure();
    m_master.reset(new MasterFixture(engine));
    // m_master stays set after a failure, so error() can still be asked for the reason.
    if (!m_master->isValid())
        return;
    // The variant flags are written in the form each engine takes: a number in SQLite, where 6 = 4
    // + 2 sets two bits, and the two names as text in the other. The update needs item 9 to exist,
    // and && skips it when the inserts fail.
    m_valid = m_master->exec(QString::fromUtf8(masterData))
              && m_master->exec(m_master->isSqlite() ? QStringLiteral("UPDATE item SET flags = 6 WHERE id = 9")
                                                     : QStringLiteral("UPDATE item SET flags = 'Size,Color' WHERE id = 9"));
    if (!m_valid)
        return;
    UserModel::instance()->load();
    // Discount rules live in memory here: `apply` is no column.
    DiscountModel *discounts = DiscountModel::instance();
    // No database row supplies an id here, so each rule gets its own, which discount() later looks
    // up. An item id of 0 leaves the rule unbound; only rule 4 names an item.
    const auto add = [discounts](int id, const char *name, double percent, double amount, int apply, int itemId) {
        auto *d = new Discount;
        d->setId(id);
        d->setValue(QStringLiteral("name"), QString::fromUtf8(name));
        d->setPercent(percent);
        d->setAmount(amount);
        d->setApply(apply);
        d->setItemId(itemId);
        d->setReference(QString());
        discounts->addRow(d);
    };
    add(1, "Deset", 10, 0, 1, 0);
    add(2, "Pet na ostatak", 5, 0, 2, 0);
    add(3, "Fiksni", 0, 1, 1, 0);
    add(4, "Samo K1", 10, 0, 1, 1);
    add(5, "Zamjena", 20, 0, 0, 0);
}

LinesFixture::~LinesFixture()
{
    // m_master is a member and is destroyed after this body, so the models go before their
    // database does.
    resetModels();
}

void LinesFixture::resetModels()
{
    delete ItemStockModel::existing();
    MasterFixture::resetModels();
}

bool LinesFixture::addDocuments(const QList<int> &ids)
{
    // Stops at the first failure and leaves the documents already inserted in place; an empty list
    // succeeds.
    for (int id : ids) {
        if (!m_master->exec(QStringLiteral("INSERT INTO document (id, status, issue_date) VALUES (%1, 'open', "
                                           "'2026-03-01 10:00:00')")
                                .arg(id)))
            return false;
    }
    return true;
}

Item *LinesFixture::item(int id)
{
    // The cast is unchecked and relies on the model holding Item rows. An unknown id gives null.
    return static_cast<Item *>(ItemModel::instance()->rowsById.value(id));
}

Discount *LinesFixture::discount(int id)
{
    return static_cast<Discount *>(DiscountModel::instance()->rowsById.value(id));
}

int LinesFixture::itemOfRate(const QString &rate)
{
    // Rates are matched as text, so "9.5" gives item 4 while "9.50" gives 0. Items 8 and 9 also
    // carry 21 %, but "21" stands for item 1.
    static const QMap<QString, int> items{{"21", 1}, {"7", 2}, {"0", 3}, {"9.5", 4},
                                          {"10.25", 5}, {"20", 6}, {"10", 7}};
    return items.value(rate);
}

// The rule is not added to the discount model, so discount() will not find it; the caller owns it
// and must keep it as long as it is used.
std::unique_ptr<Discount> LinesFixture::makeDiscount(int id, double percent, double amount, int apply, int itemId)
{
    auto d = std::make_unique<Discount>();
    d->setId(id);
    d->setValue(QStringLiteral("name"), QStringLiteral("Popust %1").arg(id));
    d->setPercent(percent);
    d->setAmount(amount);
    d->setApply(apply);
    d->setItemId(itemId);
    return d;
}

DocumentItem *LinesFixture::line(int itemId, double quantity, double price)
{
    auto *line = new DocumentItem;
    line->setItemId(itemId);
    line->setQuantity(quantity);
    // NaN means that no price was given, as 0 is a price a test may want. It needs isnan() because
    // NaN never compares equal, even to itself. The price is set after the item, so a given price
    // has the last word.
    if (!std::isnan(price))
        line->setPrice(price);
    return line;
}
