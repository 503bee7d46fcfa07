// The receipt table of a document's lines: headers, texts, icons, edit
// values, tool tips, fonts, and the one editable cell (delivery).
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "Item.h"
#include "ItemStockModel.h"
#include "LinesFixture.h"
#include "LogCapture.h"
#include "MasterDataResources.h"
#include "UsersResources.h"

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// QIcon has no comparison of its own, so two icons are compared through their pixels. Both sides
// are drawn at 16 by 16 and brought to one pixel format, since equal pictures in different formats
// or sizes need not compare equal. A variant that holds no icon ends as a null image.
QImage imageOf(const QVariant &decoration)
{
    return decoration.value<QIcon>().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Goes through imageOf() like the icons of the model, so the expected picture is scaled and
// converted in the same way as the one under test.
QImage resource(const QString &path)
{
    return imageOf(QIcon(path));
}

} // namespace

// The slots share one database fixture, made once in initTestCase(), while each test fills a model
// of its own with lines from LinesFixture. What a test changes on a shared item must be set back,
// or the tests after it see the change.
class TestLineTable : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<LinesFixture> m_fixture;

private slots:
    void initTestCase()
    {
        UsersResources::ensure();
        MasterDataResources::ensure();
        m_fixture.reset(new LinesFixture(DbFixture::Sqlite));
        QVERIFY2(m_fixture->isValid(), qPrintable(m_fixture->error()));
        // Stock row 5 of item 1 is the one the coffee line names with setItemStockId(5) in
        // iconsEditValuesAndTips(); its quantity shows up in the tool tip there.
        QVERIFY(m_fixture->master().exec(
            "INSERT INTO item_stock (id, item_id, subject_id, quantity) VALUES (5, 1, 1, 5)"));
    }
    void cleanupTestCase() { m_fixture.reset(); }

    void headersAndFlags()
    {
        DocumentItemModel model;
        QCOMPARE(model.columnCount(), 7);
        const QStringList headers{"rbr. šifra\nnaziv artikla", "količina\nmjera", "cijena\ncij.+pdv", "popust %\niznos",
                                  "porez %\niznos", "ukupno", "količina\nza dostavu"};
        for (int section = 0; section < 7; ++section) {
            QCOMPARE(model.headerData(section, Qt::Horizontal).toString(), headers.at(section));
            // Qt's alignment flags added up: AlignLeft (1) and AlignVCenter (128). The
            // right-aligned cells further down give 130, with AlignRight (2) in place of the 1.
            QCOMPARE(model.headerData(section, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 129);
        }
        // Sections run from 0 to 6, so 7 is the first one past the end. Rows have no header text
        // either, as the row number is part of column 0.
        QVERIFY(!model.headerData(7, Qt::Horizontal).isValid());
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());

        model.merge(LinesFixture::line(1, 2));
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
        QVERIFY(model.flags(model.index(0, 6)) & Qt::ItemIsEditable);
        QVERIFY(!(model.flags(model.index(0, 5)) & Qt::ItemIsEditable));
        QVERIFY(model.flags(model.index(0, 5)) & Qt::ItemIsSelectable);
    }

    void deliveryCell()
    {
        DocumentItemModel model;
        model.merge(LinesFixture::line(1, 2));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy total(&model, &DocumentItemModel::totalChanged);
        // Refused twice: first for the column, then for the role, since only an edit of column 6
        // counts. Neither call may announce a change, which the signal count at the end checks.
        QVERIFY(!model.setData(model.index(0, 5), 1));
        QVERIFY(!model.setData(model.index(0, 6), 1, Qt::DisplayRole));
        // The line has quantity 2. 1.23456 is rounded to three decimals, 3 is cut to the 2 on the
        // line, and -1 is raised to 0. setData() still returns true for the corrected values.
        const QList<QPair<double, double>> cases{{1.23456, 1.235}, {3, 2}, {-1, 0}};
        for (const auto &c : cases) {
            QVERIFY(model.setData(model.index(0, 6), c.first));
            QCOMPARE(model.at(0)->delivery(), c.second);
        }
        // One signal for each of the three accepted edits, none for the two refused. A delivery
        // quantity does not alter the amounts, so totalChanged stays silent; its spy starts after
        // merge() and would not see a signal from there.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.first().at(0).toModelIndex(), model.index(0, 6));
        QCOMPARE(total.count(), 0);
    }

    void texts_data()
    {
        QTest::addColumn<int>("itemId");
        QTest::addColumn<QString>("column0");
        QTest::addColumn<QString>("rate");
        QTest::newRow("21 %") << 1 << "1. K1 \nKafa" << "21%";
        QTest::newRow("7 %") << 2 << "1. H2 \nHljeb" << "7%";
        QTest::newRow("9.5 %") << 4 << "1. S4 \nSok" << "9.5%";
        QTest::newRow("10.25 %") << 5 << "1. T5 \nTorta" << "10.25%";
        // The minus sign is a marker, not an id: texts() loads item 1 through qAbs() and makes the
        // line tax exempt. The rate stays empty because that row is not compared with one.
        QTest::newRow("exempt") << -1 << "1. K1 \nKafa" << QString();
    }
    void texts()
    {
        QFETCH(int, itemId);
        QFETCH(QString, column0);
        QFETCH(QString, rate);
        DocumentItemModel model;
        DocumentItem *line = LinesFixture::line(qAbs(itemId), 2.5);
        // Replaces the 2.5 the line was made with before the model sees it, so column 1 must read
        // 0.250.
        line->setQuantity(0.25);
        if (itemId < 0)
            line->setTaxExemptId(1);
        model.merge(line);
        QCOMPARE(model.data(model.index(0, 0)).toString(), column0);
        // An exempt line shows one mark in place of both rate and amount. The amounts here and
        // below come from the line itself, so these checks cover how they are written, not how
        // they are calculated.
        QCOMPARE(model.data(model.index(0, 4)).toString(),
                 itemId < 0 ? QStringLiteral("PDV-O") : rate + "\n" + QString::number(line->taxAmount(), 'f', 2));
        QCOMPARE(model.data(model.index(0, 1)).toString(), "0.250\n" + line->measure());
        QCOMPARE(model.data(model.index(0, 2)).toString(),
                 QString::number(line->priceWithoutTax(), 'f', 2) + "\n" + QString::number(line->priceWithTax(), 'f', 2));
        QCOMPARE(model.data(model.index(0, 3)).toString(), QStringLiteral("0.00\n0.00"));
        QCOMPARE(model.data(model.index(0, 5)).toString(), QString::number(line->total(), 'f', 2));
        QCOMPARE(model.data(model.index(0, 6)).toString(), "0.000\n" + line->measure());
        QVERIFY(!model.data(model.index(0, 7)).isValid());
        QVERIFY(!model.data(QModelIndex()).isValid());
    }

    void variantsInTheFirstColumn()
    {
        DocumentItemModel model;
        DocumentItem *line = LinesFixture::line(9, 1);
        line->setColor("plava");
        line->setSize("32");
        model.merge(line);
        // Colour and size stand in brackets after the code. A line without them keeps just the
        // space, as in "1. K1 \nKafa" above.
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("1. F9 (plava,32)\nFarmerke"));
    }

    void iconsEditValuesAndTips()
    {
        DocumentItemModel model;
        // Makes this a document that moves stock, which the icons of column 1 depend on.
        model.setStock(-1);
        DocumentItem *coffee = LinesFixture::line(1, 2); // stock good
        // Each setting feeds a check below: the user gives the People icon and the seller's name,
        // the discounts fill the tip of column 3, and the delivery gives the icon of column 5. The
        // line in row 1 has no user and no delivery and must show neither icon.
        coffee->setUserId(7);
        coffee->setItemStockId(5);
        coffee->addDiscount(LinesFixture::discount(1));
        coffee->addDiscount(LinesFixture::discount(3));
        coffee->setDelivery(1);
        model.merge(coffee);
        DocumentItem *free = LinesFixture::line(8, 1); // stock good of price 0, no stock row
        model.merge(free);
        DocumentItem *bread = LinesFixture::line(3, 1); // rate 0: price with tax = price
        model.merge(bread);

        // Asks the model anew at each call, so a change made directly on a line or item between
        // two checks is seen without merging again.
        const auto icon = [&model](int row, int column) { return imageOf(model.data(model.index(row, column), Qt::DecorationRole)); };
        const QImage error = resource(":/RES/Error.png");
        const QImage unknown = resource(":/RES/unknown.png");
        // A picture that cannot be loaded gives a null image, and two null images are equal.
        // Without this check the comparisons below could pass with no icon at all.
        QVERIFY(!error.isNull() && !unknown.isNull() && error != unknown);
        QCOMPARE(icon(0, 0), resource(":/RES/People.png"));
        QVERIFY(!model.data(model.index(1, 0), Qt::DecorationRole).isValid());
        QCOMPARE(icon(0, 5), resource(":/RES/Delivery.png"));
        QVERIFY(!model.data(model.index(1, 5), Qt::DecorationRole).isValid());
        // Column 1: a stock good without stock row in a document that
        // moves stock; other goods show nothing.
        QVERIFY(!model.data(model.index(0, 1), Qt::DecorationRole).isValid());
        QCOMPARE(icon(1, 1), unknown);
        QVERIFY(!model.data(model.index(2, 1), Qt::DecorationRole).isValid());
        // With the size flag on the item, the same missing stock row counts as an error instead of
        // an unknown. The item belongs to the fixture, so the flag is taken off again after the
        // check.
        LinesFixture::item(8)->setFlags(Item::Size);
        QCOMPARE(icon(1, 1), error);
        LinesFixture::item(8)->setFlags(0);
        // Column 2: a price edited away from the item's.
        QVERIFY(!model.data(model.index(2, 2), Qt::DecorationRole).isValid());
        bread->setPrice(2.6);
        QCOMPARE(icon(2, 2), unknown);
        // The item's own price is 0 here, and the changed price brings the error icon, where the
        // bread line got the milder one.
        free->setPrice(1);
        QCOMPARE(icon(1, 2), error);
        // Column 3: a discount above 100 %.
        bread->setValue("discount_percent", 100.5);
        QCOMPARE(icon(2, 3), error);

        // Raw values in column order, without the formatting of the display texts: row number,
        // quantity, price with tax, discount, tax, total and delivery. Column 2 displays two
        // prices but edits the one with tax.
        const QList<QVariant> edits{1, 2.0, coffee->priceWithTax(), coffee->discount(), coffee->taxAmount(),
                                    coffee->total(), 1.0};
        for (int column = 0; column < 7; ++column)
            QCOMPARE(model.data(model.index(0, column), Qt::EditRole), edits.at(column));

        QCOMPARE(model.data(model.index(0, 0), Qt::ToolTipRole).toString(), QStringLiteral("Id artikla: 1\nProdavac: Marko"));
        QCOMPARE(model.data(model.index(0, 1), Qt::ToolTipRole).toString(),
                 QStringLiteral("Količina:  2.000 kom\nZalihe:   5 (5)\nPotrebno: 2\n(Za isporuku 1.000 kom)"));
        QCOMPARE(model.data(model.index(0, 2), Qt::ToolTipRole).toString(), QStringLiteral("12.1000"));
        // Ten percent of 2 x 12.10 = 24.20 is 2.42. The fixed discount has no percentage and shows
        // its amount of 1.00.
        QCOMPARE(model.data(model.index(0, 3), Qt::ToolTipRole).toString(),
                 QStringLiteral("1 Deset 10.00% 2.42\n3 Fiksni 0.00% 1.00\n"));
        for (int column = 4; column < 7; ++column)
            QCOMPARE(model.data(model.index(0, column), Qt::ToolTipRole).toString(), QString());
        // The stock of the item from a model the screen hands over.
        ItemStockModel byItem;
        auto *sum = new ItemStock;
        // The id is that of the item, 1 for coffee, and not of its stock row, which is 5. With
        // another id the line would not find its sum.
        sum->setId(1);
        sum->setQuantity(12.5);
        byItem.addRow(sum);
        model.setStockByItem(&byItem);
        QVERIFY(model.data(model.index(0, 1), Qt::ToolTipRole).toString().contains("\n(Stanje zaliha 12.500 kom)"));

        QVERIFY(model.data(model.index(0, 5), Qt::FontRole).value<QFont>().bold());
        QVERIFY(!model.data(model.index(0, 4), Qt::FontRole).value<QFont>().bold());
        QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), 129);
        QCOMPARE(model.data(model.index(0, 3), Qt::TextAlignmentRole).toInt(), 130);
    }
};

// The main function made here creates the application object before the slots run; pixmaps cannot
// be used without it.
QTEST_MAIN(TestLineTable)
#include "tst_linetable.moc"
