// What a line of sale looks items up by: id, code, catalogue number, main
// barcode, extra (package) barcodes, weighted-item barcode templates, and
// the components of bundle items.
#include "ItemBarcode.h"
#include "ItemBarcodeModel.h"
#include "ItemGraph.h"
#include "ItemGraphModel.h"
#include "ItemModel.h"
#include "LogCapture.h"
#include "MasterFixture.h"

#include <QtTest>

class TestLookups : public QObject
{
    Q_OBJECT

private slots:
    void itemsOfALine()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec("INSERT INTO item (id, code, part_number, bar_code, name, price) VALUES "
                        "(1, 'K1', 'KAT-1', '3870000000017', 'Kafa', 1.5), (2, '12345', NULL, NULL, 'Sir', 9.8), "
                        "(3, 'V3', NULL, '3870000000031', 'Voda', 1);"
                        "INSERT INTO item_barcode (id, item_id, barcode, quantity) VALUES "
                        "(1, 3, '3870000000062', 6), (2, 2, '281234500000', 1), (3, 1, 'AbC ', 1)"));
        ItemModel *items = ItemModel::instance();
        ItemBarcodeModel *barcodes = ItemBarcodeModel::instance();

        QCOMPARE(items->rowsById.value(3)->name(), QStringLiteral("Voda"));
        QVERIFY(!items->rowsById.value(9));
        QCOMPARE(items->find("code", QStringLiteral("K1"))->id(), 1);
        QCOMPARE(items->find("part_number", QStringLiteral("KAT-1"))->id(), 1);
        QCOMPARE(items->find("bar_code", QStringLiteral("3870000000031"))->id(), 3);
        QVERIFY(!items->find("code", QStringLiteral("k1")));

        // An extra barcode of a package: the item and the units one scan
        // stands for.
        QCOMPARE(barcodes->findItemId("3870000000062"), 3);
        const ItemBarcode *package = barcodes->find("barcode", QStringLiteral("3870000000062"));
        QCOMPARE(package->value("quantity").toDouble() * 2, 12.0);
        // Exact text: letter case and blanks count.
        QCOMPARE(barcodes->findItemId("AbC "), 1);
        QCOMPARE(barcodes->findItemId("abc "), 0);
        QCOMPARE(barcodes->findItemId("AbC"), 0);
        QCOMPARE(barcodes->findItemId(QString()), 0);
        QCOMPARE(package->name(), QStringLiteral("3870000000062"));

        // A weighted barcode "28" + code + weight: found by its template row
        // (characters 0-6 and five zeros), or by the item code in 2-6.
        const QString scale = QStringLiteral("2812345012507");
        QCOMPARE(barcodes->findItemId(scale.left(7) + "00000"), 2);
        QCOMPARE(items->find("code", scale.mid(2, 5))->id(), 2);

        // Barcode rows show their item; a row without one says so.
        QCOMPARE(barcodes->data(barcodes->index(0, 2)).toString(), QStringLiteral("Voda"));
        QCOMPARE(barcodes->data(barcodes->index(0, 3)).toDouble(), 1.0);
        barcodes->addRow([] {
            auto *orphan = new ItemBarcode;
            orphan->setValue("id", 9);
            orphan->setValue("item_id", 99);
            orphan->setValue("barcode", "000");
            return orphan;
        }());
        QCOMPARE(barcodes->data(barcodes->index(3, 2)).toString(), QStringLiteral("No item found for barcode "));
        QVERIFY(!barcodes->data(barcodes->index(3, 3)).isValid());
        QCOMPARE(barcodes->headerData(1, Qt::Horizontal).toString(), QStringLiteral("barkod"));
        // A barcode added later is found at once.
        QCOMPARE(barcodes->findItemId("000"), 99);
    }

    void duplicateBarcodeTextLowerIdWins()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // Only where the unique index is missing (an old database).
        QVERIFY(db.exec("DROP INDEX item_barcode__barcode;"
                        "INSERT INTO item (id, name) VALUES (1, 'a'), (2, 'b');"
                        "INSERT INTO item_barcode (id, item_id, barcode) VALUES (7, 2, 'X'), (4, 1, 'X')"));
        QCOMPARE(ItemBarcodeModel::instance()->findItemId("X"), 1);
    }

    void bundles()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec("INSERT INTO item (id, name, price) VALUES (1, 'Paket', 0), (5, 'Čaša', 2), (7, 'Tanjir', 3);"
                        "INSERT INTO item_graph (id, layer, parent_id, child_id, weight, name) VALUES "
                        "(1, 'bundle', 1, 7, 1, NULL), (2, 'bundle', 1, 5, 1, 'discount=10%'), "
                        "(3, 'bundle', 1, 7, 2, 'discount=1.5'), (4, 'Bundle', 1, 5, 9, NULL), "
                        "(5, 'bundle', 5, 1, 1, NULL)"));
        const QMap<int, ItemGraph *> parts = ItemGraphModel::instance()->bundle(1);
        // One relation per component, the later one winning, in component
        // order: 3 of the bundle make 3 of item 5 and 6 of item 7.
        QCOMPARE(parts.keys(), (QList<int>{5, 7}));
        QCOMPARE(parts.value(5)->weight() * 3, 3.0);
        QCOMPARE(parts.value(7)->weight() * 3, 6.0);
        QCOMPARE(parts.value(5)->nameValue("discount"), QStringLiteral("10%"));
        QCOMPARE(parts.value(7)->nameValue("discount"), QStringLiteral("1.5"));
        QVERIFY(ItemGraphModel::instance()->bundle(5).contains(1));
        QVERIFY(ItemGraphModel::instance()->bundle(7).isEmpty());
    }

    void nameValues_data()
    {
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("percent") << QVariant("discount=10%;note=x") << "10%";
        QTest::newRow("trimmed name") << QVariant(" discount=5 ") << "5";
        QTest::newRow("key with a blank") << QVariant("discount = 5") << "";
        QTest::newRow("last piece") << QVariant("a=1;discount=2=3") << "3";
        QTest::newRow("only the key") << QVariant("discount") << "discount";
        QTest::newRow("NULL name") << QVariant() << "";
        QTest::newRow("other case") << QVariant("Discount=4") << "";
    }
    void nameValues()
    {
        QFETCH(QVariant, name);
        QFETCH(QString, expected);
        ItemGraph relation;
        relation.setValue("name", name);
        QCOMPARE(relation.nameValue("discount"), expected);
    }

    void relationsOfItems()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // 1 <- 2 <- 3 in the layer "part", 3 <- 1 closing a cycle; 4 in
        // another layer; relation 9 names an item that is not there.
        QVERIFY(db.exec("INSERT INTO item (id, name) VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd');"
                        "INSERT INTO item_graph (id, layer, parent_id, child_id) VALUES "
                        "(1, 'part', 2, 1), (2, 'part', 3, 2), (3, 'part', 1, 3), (4, 'other', 4, 1), "
                        "(5, 'part', 2, 1), (9, 'part', 99, 1), (-3, 'part', 4, 1)"));
        ItemModel *items = ItemModel::instance();
        const auto *first = static_cast<Item *>(items->rowsById.value(1));
        QCOMPARE(first->parentItems("part").keys(), QList<int>{2});
        QCOMPARE(first->ancestorItems("part", 0).keys(), QList<int>{});
        QCOMPARE(first->ancestorItems("part", 1).keys(), QList<int>{2});
        QCOMPARE(first->ancestorItems("part", 2).keys(), (QList<int>{2, 3}));
        // The cycle ends however deep the walk may go.
        QCOMPARE(first->ancestorItems("part", 1000000).keys(), (QList<int>{1, 2, 3}));
        QCOMPARE(first->parentItems("other").keys(), QList<int>{4});

        ItemGraphModel *graph = ItemGraphModel::instance();
        const int weightRow = graph->rows.indexOf(graph->rowsById.value(5));
        graph->rowsById.value(5)->setValue("weight", 0.5);
        QCOMPARE(graph->data(graph->index(weightRow, 5)).toInt(), 1);
        QCOMPARE(graph->data(graph->index(weightRow, 1)).toString(), QStringLiteral("part"));
        QCOMPARE(graph->data(graph->index(weightRow, 3)).toString(), QString());
    }

    void layerIsABoundValue()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec("INSERT INTO item (id, name) VALUES (1, 'a'), (2, 'b');"
                        "INSERT INTO item_graph (id, layer, parent_id, child_id) VALUES "
                        "(1, 'bundle', 1, 2), (2, 'x'' OR ''1''=''1', 2, 1)"));
        ItemGraphModel model;
        model.load("bundle");
        QCOMPARE(model.rows.size(), 1);
        // Text that would end a quoted literal only matches itself.
        model.load("x' OR '1'='1");
        QCOMPARE(model.rows.size(), 1);
        QCOMPARE(model.rows.first()->id(), 2);
        model.load("%");
        QCOMPARE(model.rows.size(), 2);
    }
};

QTEST_MAIN(TestLookups)
#include "tst_lookups.moc"
