// Items and the item model: column conventions, fiscal ids, tax groups,
// flags, comparison, and what views are shown.
#include "Baza.h"
#include "Item.h"
#include "ItemModel.h"
#include "LogCapture.h"
#include "MasterDataResources.h"
#include "MasterFixture.h"
#include "Tax.h"
#include "TaxModel.h"
#include "TempWorkDir.h"

#include <QIcon>
#include <QImage>
#include <QtTest>

namespace {

// Looks the row up afresh on each call, so a replaced object is never kept. An unknown id gives
// null, so callers that use the result directly need the row to be in the model already.
Item *item(int id)
{
    return static_cast<Item *>(ItemModel::instance()->rowsById.value(id));
}

// Asks for the icon's own first size, or 32x32 when it lists none, so a picture is compared
// unscaled. The common format matters because QImage's comparison treats different formats as
// unequal.
QImage imageOf(const QVariant &decoration)
{
    const QIcon icon = decoration.value<QIcon>();
    return icon.pixmap(icon.availableSizes().value(0, QSize(32, 32))).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestItems : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the :/RES/ icons are there when decorations() compares
    // them.
    void initTestCase() { MasterDataResources::ensure(); }

    void columnConventions()
    {
        Item blank;
        QCOMPARE(blank.measure(), QStringLiteral("kom"));
        blank.setValue("measure", "");
        QCOMPARE(blank.measure(), QStringLiteral("kom"));
        // Only an empty measure falls back to "kom"; a blank is kept as it is, unlike the fiscal
        // name below, which is trimmed first.
        blank.setValue("measure", " ");
        QCOMPARE(blank.measure(), QStringLiteral(" "));
        QCOMPARE(blank.statusId(), 0); // NULL status: not active
        QCOMPARE(blank.typeId(), 0);

        blank.setValue("name", "  Kafa ");
        // Nothing is left of this after trimming, so the item's name is used, trimmed as well.
        blank.setValue("fiscal_name", "   ");
        QCOMPARE(blank.fiscalName(), QStringLiteral("Kafa"));
        blank.setValue("fiscal_name", " KAFA ");
        QCOMPARE(blank.fiscalName(), QStringLiteral("KAFA"));

        blank.setFiscalId(5);
        // The 5 set before gives the 0 something to overwrite: the column must stay in the row and
        // become NULL, not keep its old value.
        blank.setFiscalId(0);
        QVERIFY(blank.contains("fiscal_id"));
        QVERIFY(blank.value("fiscal_id").isNull());
        // Unlike the fiscal id, a tax id of 0 is stored as 0 and not as NULL.
        blank.setTaxId(0);
        QCOMPARE(blank.value("tax_id"), QVariant(0));
    }

    void flags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("expected");
        QTest::newRow("colour on") << 3 << int(Item::Color) << true << 7;
        QTest::newRow("colour off") << 7 << int(Item::Color) << false << 3;
        QTest::newRow("no flag on a set") << 5 << 0 << true << 5;
        QTest::newRow("no flag off an empty set") << 0 << 0 << false << 0;
        // One of the two bits is already set, so setFlag must add the missing one: a check that
        // stops when part of the flag is present would leave the value unchanged instead of 9.
        QTest::newRow("two bits, one set") << int(Item::Stock) << int(Item::Stock | Item::Serial) << true << 9;
        // Clearing a bit that is not set must leave 1 alone; flipping it would switch DOT on.
        QTest::newRow("DOT off when absent") << 1 << int(Item::DOT) << false << 1;
    }
    void flags()
    {
        QFETCH(int, flags);
        QFETCH(int, flag);
        QFETCH(bool, on);
        QFETCH(int, expected);
        Item row;
        row.setValue("flags", flags);
        row.setFlag(flag, on);
        QCOMPARE(row.flags(), expected);
    }

    void comparison()
    {
        Item a, b;
        // Both rows start out equal, so each check below can be traced to the columns changed just
        // before it.
        for (Item *row : {&a, &b}) {
            row->setValue("id", 1);
            row->setValue("version", 1);
            row->setValue("name", "Kafa");
            row->setValue("price", 1.5);
        }
        QVERIFY(!Item::differs(&a, &b));
        b.setValue("price", 1.6);
        QVERIFY(Item::differs(&a, &b));
        // Puts the price back, so that the measure is the only column in which the rows still
        // differ.
        b.setValue("price", 1.5);
        b.setValue("measure", "kom"); // NULL measure reads "kom" too
        QVERIFY(!Item::differs(&a, &b));
        b.setValue("version", 2);
        QVERIFY(Item::differs(&a, &b));
        // The version still differs from the step before and the name is about to, so the false
        // answer can only come from the ids.
        b.setValue("id", 2);
        b.setValue("name", "Čaj");
        QVERIFY(!Item::differs(&a, &b)); // other rows are not "changed"
    }

    void taxGroupsAndPrices()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec("INSERT INTO item (id, name, price, tax_id) VALUES (1, 'Vino', 121, 3)"));
        LogCapture log;
        // An empty tax model: the tax id itself, with a warning.
        QCOMPARE(item(1)->taxGroup(), 3);
        QVERIFY(log.contains(QtWarningMsg, "Model poreza prazan, koristim poreze bez transliranja"));
        // Without a known tax there is no percentage to take out, so the full price comes back.
        QCOMPARE(item(1)->priceWithoutTax(), 121.0);
        // Drops the model that was created empty by the calls above; the next use builds a new one
        // that finds the tax inserted below.
        delete TaxModel::existing();

        QVERIFY(db.exec("INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'PDV 21', 21, 4)"));
        log.clear();
        // The item still has tax id 3 while the model now holds only tax 1, so the default group 0
        // is used. This differs from the empty model, where the id itself was the answer.
        QCOMPARE(item(1)->taxGroup(), 0); // the tax is unknown
        QVERIFY(log.contains(QtWarningMsg, "Nije pronadjena poreska grupa za artikal, koristim podrazumjenvanu"));
        item(1)->setTaxId(1);
        QCOMPARE(item(1)->taxGroup(), 4);
        // 121 includes 21 percent: 121 / 1.21 = 100.
        QCOMPARE(item(1)->priceWithoutTax(), 100.0);
        // A tax without a group answers -1.
        TaxModel::instance()->rowsById.value(1)->setValue("tax_group", QVariant());
        QCOMPARE(item(1)->taxGroup(), -1);

        QString text;
        // The temporary QDebug is gone at the end of this statement, which flushes its output into
        // text before the comparison.
        QDebug(&text) << item(1);
        QCOMPARE(text, QStringLiteral("Artikal: 1 - Vino (121.00) B "));
    }

    void fiscalIds()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec("INSERT INTO item (id, name, price) VALUES (1, 'Kafa', 1), (2, 'Čaj', 1);"
                        "INSERT INTO item (id, name, price, fiscal_id) VALUES (3, 'Sok', 1, 7)"));
        ItemModel *model = ItemModel::instance();
        QCOMPARE(item(3)->fiscalId(), 7);
        // The highest number in the table is 7, so the first item asked gets 8 and the next 9. The
        // order of these calls decides who gets which.
        QCOMPARE(item(1)->fiscalId(), 8);
        QCOMPARE(item(2)->fiscalId(), 9);

        // An item the table does not hold (a received sale's own item):
        // nothing stored, nothing pending, 0.
        auto *received = new Item;
        received->setId(10);
        received->setName("Primljeni");
        model->addRow(received);
        // The number 10 is drawn here, but no table row takes it, so the item must not keep it.
        QCOMPARE(received->fiscalId(), 0);
        QVERIFY(!received->pendingChanges().contains("fiscal_id"));
        QVERIFY(received->value("fiscal_id").isNull());
        // Once the row is there, the next call numbers it; the drawn number
        // was skipped, never reused.
        QVERIFY(db.exec("INSERT INTO item (id, name, price) VALUES (10, 'Primljeni', 1)"));
        QCOMPARE(received->fiscalId(), 11);
        // Read from the database itself, which shows that the numbers were stored and not just
        // held in the objects.
        QCOMPARE(db.cli("SELECT id, fiscal_id FROM item ORDER BY id"),
                 (QStringList{"1|8", "2|9", "3|7", "10|11"}));

        // A till sharing the database numbered an item first: its number wins.
        QVERIFY(db.exec("INSERT INTO item (id, name, price) VALUES (12, 'Voda', 1)"));
        // This object carries only an id and never sees the 300 written below, so fiscalId() has
        // to take it from the table instead of drawing the next number.
        auto *water = new Item;
        water->setId(12);
        model->addRow(water);
        QVERIFY(db.exec("UPDATE item SET fiscal_id = 300 WHERE id = 12"));
        QCOMPARE(water->fiscalId(), 300);
    }

    void viewColumns()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec("INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'PDV 21', 21, 0);"
                        "INSERT INTO item (id, name, fiscal_name, code, part_number, price, tax_id, icon, version, "
                        "description) VALUES (1, 'Kafa espresso', 'Kafa', 'K1', 'KAT-1', 1.5, 1, 'ikona', 3, 'Opis')"));
        ItemModel *model = ItemModel::instance();
        QCOMPARE(model->columnCount(), 13);
        // In column order. The first cell joins the fiscal name and the price with two decimals;
        // the full name has its own column.
        const QVariantList expected{QStringLiteral("Kafa\r\n1.50"), 1, QStringLiteral("Kafa espresso"),
                                    QStringLiteral("K1"), QStringLiteral("KAT-1"), 0, QStringLiteral("kom"), 1.5,
                                    QStringLiteral("ikona"), 3, 0, QStringLiteral("Kafa"), QStringLiteral("Opis")};
        // Reads each of the 13 columns, which is what gives the checks below their meaning: a
        // column that drew a number while being shown would leave a value in the table or a
        // modified item.
        for (int column = 0; column < 13; ++column)
            QCOMPARE(model->data(model->index(0, column)), expected.at(column));
        QVERIFY(!model->data(model->index(0, 1), Qt::EditRole).isValid());
        QCOMPARE(model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("poreska\ngrupa"));
        QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("šifra"));
        QVERIFY(!model->headerData(0, Qt::Vertical).isValid());
        // Showing the fiscal id column draws no number and writes nothing.
        QCOMPARE(db.cli("SELECT fiscal_id FROM item"), QStringList{"NULL"});
        QVERIFY(!item(1)->isModified());
        // The item has no picture, so the image source stays empty; name, price with two decimals
        // and description follow.
        QCOMPARE(model->data(model->index(0, 3), Qt::ToolTipRole).toString(),
                 QStringLiteral("<img src=''><br/>Kafa espresso<br/>1.50<br/>Opis"));
        QVERIFY(!model->data(model->index(0, 3), Qt::SizeHintRole).isValid());
    }

    void decorations()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // Has to exist before the relative paths below are used, so that the picture is written to
        // a temporary folder.
        TempWorkDir work;
        QImage red(24, 16, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(QDir().mkpath("data/files/img"));
        // The file row below says data/img/red.png, but stored files are looked up under
        // data/files, so the picture has to lie there.
        QVERIFY(red.save("data/files/img/red.png"));
        // One item for each case: free without a picture, free with one, discounted, and
        // discounted with an icon of its own. Rows 0 to 3 show items 1 to 4.
        QVERIFY(db.exec("INSERT INTO item (id, name, price, discount_id, icon) VALUES "
                        "(1, 'Besplatno', 0, NULL, NULL), (2, 'Slika', 0, NULL, NULL), "
                        "(3, 'Popust', 2, 4, NULL), (4, 'Svoja', 2, 4, ':/RES/home.png');"
                        "INSERT INTO file (id, name, size, path) VALUES (1, 'red.png', 1, 'data/img/red.png');"
                        "INSERT INTO item_image (id, item_id, file_id, sort) VALUES (1, 2, 1, 1)"));
        ItemModel *model = ItemModel::instance();
        const auto decoration = [model](int row) { return model->data(model->index(row, 0), Qt::DecorationRole); };

        // Price 0 without a picture: the item icon, greyed.
        const QIcon plain(":/RES/Item.png");
        QCOMPARE(imageOf(decoration(0)), plain.pixmap(QSize(32, 32), QIcon::Disabled).toImage()
                                             .convertToFormat(QImage::Format_ARGB32));
        // Makes sure that grey and normal differ at all; otherwise the check above would also pass
        // for an icon that was never greyed.
        QVERIFY(imageOf(decoration(0)) != plain.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32));
        // The same price with a picture: the picture, in colour.
        const QImage picture = imageOf(decoration(1));
        QCOMPARE(picture.size(), QSize(24, 16));
        QCOMPARE(QColor(picture.pixel(3, 3)), QColor(Qt::red));
        // The size hint follows the picture's real size and not the 32x32 of the icons.
        QCOMPARE(model->data(model->index(1, 0), Qt::SizeHintRole).toSize(), QSize(24, 16));
        // A discount without an own icon gets the discount icon; in the next row the item's own
        // icon wins over it.
        QCOMPARE(imageOf(decoration(2)), imageOf(QIcon(":/RES/DiscountItem.png")));
        QCOMPARE(imageOf(decoration(3)), imageOf(QIcon(":/RES/home.png")));
        QVERIFY(!model->data(model->index(0, 1), Qt::DecorationRole).isValid());
    }

    void registeredModel()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // This row must not turn up in the registered model; it is there so that a load from the
        // table would have something to bring in.
        QVERIFY(db.exec("INSERT INTO item (id, name) VALUES (1, 'Iz baze')"));
        // An access client fills a model of its own and registers it first:
        // no load from the database follows.
        auto *own = new ItemModel;
        // Must come before the first instance() call, which would otherwise create and load a
        // model of its own.
        QVERIFY(ItemModel::registerInstance(own));
        own->loadJson(jsonArray(R"([{"id": 5, "name": "Sa centra"}])"), true);
        QCOMPARE(ItemModel::instance(), own);
        QCOMPARE(own->rows.size(), 1);
        // The place is taken, so a second model is refused. It is made a child of own, which
        // deletes it in the end.
        QVERIFY(!ItemModel::registerInstance(new ItemModel(own)));
    }
};

QTEST_MAIN(TestItems)
#include "tst_items.moc"
