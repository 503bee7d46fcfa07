#pragma once

#include "MasterFixture.h"

#include <QList>
#include <QScopedPointer>

#include <cmath>
#include <limits>
#include <memory>

class Discount;
class DocumentItem;
class Item;

// Master data for document lines on a fresh database: taxes of several
// rates (one item per rate), items with variant flags, a tax exemption,
// discount rules and two sellers; the models read it on first use.
//
//   tax id  rate    item id  code  price
//   1       21      1        K1    12.10   (warranty, stock good)
//   2       7       2        H2    2.50
//   3       0       3        N3    5.00
//   4       9.5     4        S4    3.30
//   5       10.25   5        T5    8.00
//   6       20      6        U6    4.20
//   7       10      7        V7    1.00
//   1       21      8        Z8    0.00    (no price)
//   1       21      9        F9    30.00   (flags: size, colour; discount 3)
//   -       -       10       X10   2.00    (no tax)
//
// Discounts (in the discount model): 1 "Deset" 10 % apply 1; 2 "Pet na
// ostatak" 5 % apply 2; 3 "Fiksni" amount 1.00 apply 1; 4 "Samo K1" 10 %
// bound to item 1; 5 "Zamjena" 20 % apply 0. Tax exemption 1 has code
// "PDV-O". Users 7 "Marko" and 8 "Ana".
class LinesFixture
{
public:
    explicit LinesFixture(DbFixture::Engine engine);
    ~LinesFixture();
    LinesFixture(const LinesFixture &) = delete;
    LinesFixture &operator=(const LinesFixture &) = delete;

    bool isValid() const { return m_valid; }
    QString error() const { return m_master->error(); }
    MasterFixture &master() { return *m_master; }
    bool isSqlite() const { return m_master->isSqlite(); }

    // Stored documents with these ids, for lines that must belong to one.
    bool addDocuments(const QList<int> &ids);

    static Item *item(int id);
    static Discount *discount(int id);
    // The item of a tax rate of the table above (0 when there is none).
    static int itemOfRate(const QString &rate);
    // A discount rule made for one test, "Popust <id>"; the lines copy
    // what they need of it.
    static std::unique_ptr<Discount> makeDiscount(int id, double percent, double amount, int apply, int itemId = 0);
    // A new line of the item with quantity and, when given, another price.
    static DocumentItem *line(int itemId, double quantity, double price = std::numeric_limits<double>::quiet_NaN());

    // Deletes the process-wide models the lines read, so the next test
    // starts from its own database.
    static void resetModels();

private:
    QScopedPointer<MasterFixture> m_master;
    bool m_valid = false;
};

#define LINES_FIXTURE(var)                                                    \
    if (DbFixture::engineOfRow() == DbFixture::Mysql)                         \
        REQUIRE_MYSQL();                                                      \
    LinesFixture var(DbFixture::engineOfRow());                               \
    QVERIFY2(var.isValid(), qPrintable(var.error()))
