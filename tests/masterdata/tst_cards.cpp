// Cards: validity, the update test of received cards, look-ups by key in
// memory and by code in the table, and the JSON merge.
#include "Card.h"
#include "CardModel.h"
#include "LogCapture.h"
#include "MasterFixture.h"
#include "SubjectGraphModel.h"

#include <QSortFilterProxyModel>
#include <QtTest>

// The first three tests work on cards in memory; the last two run once per engine against real
// tables and use the shared models.
class TestCards : public QObject
{
    Q_OBJECT

private slots:
    void validity_data()
    {
        QTest::addColumn<qint64>("fromOffset");
        QTest::addColumn<qint64>("untilOffset");
        QTest::addColumn<bool>("valid");
        // The smallest qint64 marks a missing bound, since zero and negative numbers are real
        // offsets in milliseconds.
        const qint64 none = std::numeric_limits<qint64>::min();
        QTest::newRow("no bounds") << none << none << true;
        QTest::newRow("from in the future") << qint64(60000) << none << false;
        QTest::newRow("until passed") << none << qint64(-1) << false;
        QTest::newRow("inside") << qint64(-60000) << qint64(60000) << true;
        QTest::newRow("until ahead") << none << qint64(60000) << true;
    }

    void validity()
    {
        QFETCH(qint64, fromOffset);
        QFETCH(qint64, untilOffset);
        QFETCH(bool, valid);
        const qint64 none = std::numeric_limits<qint64>::min();
        // Both bounds come from one clock reading. The open ones lie a minute away, so a slow run
        // does not cross them, while a bound one millisecond past stays past.
        const QDateTime now = QDateTime::currentDateTime();
        Card card;
        card.setValidFrom(fromOffset == none ? QDateTime() : now.addMSecs(fromOffset));
        card.setValidUntil(untilOffset == none ? QDateTime() : now.addMSecs(untilOffset));
        QCOMPARE(card.isValid(), valid);
    }

    void isChangedRules_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("changed");
        QTest::newRow("other id") << "id" << QVariant(2) << false;
        // Versions are compared for difference, not order: against the stored 3, both 1 and 9
        // count as a change.
        QTest::newRow("lower version") << "version" << QVariant(1) << true;
        QTest::newRow("higher version") << "version" << QVariant(9) << true;
        QTest::newRow("pin") << "pin" << QVariant("1234") << true;
        QTest::newRow("holder") << "subject_id" << QVariant(4) << true;
        // The issuer going from 3 to 4 is no change, although the same step in the holder, from 2
        // to 4, is one.
        QTest::newRow("issuer only") << "vendor_id" << QVariant(4) << false;
        QTest::newRow("same") << "name" << QVariant("Kartica") << false;
    }

    void isChangedRules()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, changed);
        Card stored;
        stored.setId(1);
        stored.setVersion(3);
        stored.setName("Kartica");
        stored.setCode("A1");
        stored.setValue("subject_id", 2);
        stored.setValue("vendor_id", 3);
        // The copy equals the stored card, so the one column set next is the only difference
        // isChanged can see.
        Card received = stored;
        received.setValue(column, value);
        QCOMPARE(isChanged(received, stored), changed);
    }

    void keysAndTemporaryIds()
    {
        CardModel model;
        QList<Card *> cards;
        for (const char *code : {"1", "2", "3"}) {
            auto *card = new Card;
            card->setType("mifare");
            card->setCode(code);
            model.addCard(card, true);
            cards << card;
        }
        // The cards came without ids and were numbered downwards as they were added: -1, -2, -3.
        // The last one added stands in row 0.
        QCOMPARE(cards.at(0)->id(), -1);
        QCOMPARE(cards.at(2)->id(), -3);
        QCOMPARE(model.at(0), cards.at(2));
        QCOMPARE(model.findCard("2", "mifare"), cards.at(1));
        QVERIFY(!model.findCard("2", "barcode"));

        // A second card under one key takes the key; removing it leaves
        // the first unreachable until the map is rebuilt.
        auto *twin = new Card;
        twin->setType("mifare");
        twin->setCode("2");
        model.addCard(twin, false);
        QCOMPARE(model.findCard("2", "mifare"), twin);
        model.remove(twin);
        QVERIFY(!model.findCard("2", "mifare"));
        // The map keeps one card per key, and removing the twin took the entry with it. Rebuilding
        // walks the cards still in the model, so the first card under "mifare" and "2" is found
        // again.
        model.rebuildCodeMap();
        QCOMPARE(model.findCard("2", "mifare"), cards.at(1));

        // An empty code takes the column out of the row.
        cards.at(0)->setCode(QString());
        QCOMPARE(cards.at(0)->key(), QStringLiteral("mifare:"));
        QVERIFY(!cards.at(0)->contains("code"));

        // Column 5 is the holder. It takes a value only in the edit role, and 0 there means no
        // holder, stored as null and not as the number 0.
        QVERIFY(!model.setData(model.index(0, 5), 7, Qt::DisplayRole));
        QVERIFY(model.setData(model.index(0, 5), 0, Qt::EditRole));
        QVERIFY(model.at(0)->value("subject_id").isNull());
    }

    void tableLookupsAndMerge_data() { DbFixture::addEngineRows(); }

    void tableLookupsAndMerge()
    {
        MASTER_FIXTURE(db);
        QVERIFY2(db.exec("INSERT INTO subject (id, name, type) VALUES (2, 'Kupac', 'company');"
                         "INSERT INTO card (id, code, type, name, subject_id) VALUES (1, 'AbC', 'barcode', 'prva', 2);"
                         "INSERT INTO card (id, code, type, name) VALUES (2, 'dup', 'barcode', 'druga');"
                         "INSERT INTO card (id, code, type, name) VALUES (3, 'dup', 'barcode', 'treca')"),
                 qPrintable(db.error()));
        // The shared model is first asked for after the inserts, so it starts with all three rows.
        CardModel *model = CardModel::instance();
        QCOMPARE(model->rowCount(), 3);
        // The model's key is exact; the table's collation ignores case.
        QVERIFY(!model->findCard("abc", "barcode"));
        Card found;
        QVERIFY(found.loadByCode("abc", "barcode"));
        QCOMPARE(found.id(), 1);
        // The name is not in the card row; it comes from the subject that subject_id 2 points at.
        QCOMPARE(found.subjectName(), QStringLiteral("Kupac"));
        // Two rows under one key: the later wins in memory, the table
        // look-up refuses.
        QCOMPARE(model->findCard("dup", "barcode")->id(), 3);
        LogCapture log;
        Card twin;
        QVERIFY(!twin.loadByCode("dup", "barcode"));
        // The message ends with the number of rows found, here 2.
        QVERIFY(log.contains(QtCriticalMsg, "Pronadjeno kartica  2"));

        // Later objects of one id win; replace drops what the array lacks.
        model->loadJson(jsonArray(R"([{"id": 1, "code": "AbC", "type": "barcode", "name": "stara"},
                                      {"id": 1, "code": "AbC", "type": "barcode", "name": "nova"},
                                      {"id": 4, "code": "X", "type": "uhf", "name": "tag"}])"),
                        true);
        QCOMPARE(model->commitErrors, 0);
        // From rows 1, 2 and 3, the merge keeps 1 with the later name "nova", drops 2 and 3, which
        // the array lacks, and adds 4.
        QCOMPARE(db.cli("SELECT id, name FROM card ORDER BY id"), (QStringList{"1|nova", "4|tag"}));
        QCOMPARE(model->findCard("X", "uhf")->id(), 4);
        // With replace on, an empty array means that no card is left: the table is emptied and the
        // keys in memory go too.
        model->loadJson(QJsonArray(), true);
        QCOMPARE(db.cli("SELECT COUNT(*) FROM card"), QStringList{"0"});
        QVERIFY(!model->findCard("X", "uhf"));
    }

    void subjectGraphLayers_data() { DbFixture::addEngineRows(); }

    void subjectGraphLayers()
    {
        MASTER_FIXTURE(db);
        // Only row 1 fits the view asked for below. Row 2 has no child, row 3 spells the layer
        // with a capital letter, and row 4 belongs to another layer.
        QVERIFY2(db.exec("INSERT INTO subject (id, name, type) VALUES (7, 'Kapija', 'area');"
                         "INSERT INTO subject_graph (id, layer, parent_id, child_id, name) VALUES (1, 'ingress', NULL, 7, 'Ulaz');"
                         "INSERT INTO subject_graph (id, layer, child_id) VALUES (2, 'ingress', NULL);"
                         "INSERT INTO subject_graph (id, layer, child_id) VALUES (3, 'Ingress', 7);"
                         "INSERT INTO subject_graph (id, layer, child_id) VALUES (4, 'route', 7)"),
                 qPrintable(db.error()));
        // A model of its own, so loading a single layer does not narrow the shared one, which
        // still holds all four rows.
        SubjectGraphModel routes;
        routes.load("route");
        QCOMPARE(routes.rowCount(), 1);
        SubjectGraphModel *all = SubjectGraphModel::instance();
        QCOMPARE(all->rowCount(), 4);
        QSortFilterProxyModel *options = all->proxy(7, "ingress");
        QCOMPARE(options->rowCount(), 1);
        QCOMPARE(options->data(options->index(0, 1)).toString(), QStringLiteral("Ulaz"));
        // Column 4 shows the child's name for display and gives its id for editing, so a view can
        // print "Kapija" while code works with 7.
        QCOMPARE(all->data(all->index(0, 4)).toString(), QStringLiteral("Kapija"));
        QCOMPARE(all->data(all->index(0, 4), Qt::EditRole).toInt(), 7);
        QCOMPARE(all->headerData(3, Qt::Horizontal).toString(), QStringLiteral("parent_id"));
        QVERIFY(!all->headerData(3, Qt::Vertical).isValid());
        // A merged row of the layer shows up in the view.
        all->loadJson(jsonArray(R"([{"id": 9, "layer": "ingress", "child_id": 7, "name": "Izlaz"},
                                    {"id": 9, "layer": "ingress", "child_id": 7, "name": "Izlaz 2"}])"),
                      false);
        // Both objects carry id 9 and make one row, the later name winning. Replace is off, so row
        // 1 stays and the view grows from one row to two.
        QCOMPARE(options->rowCount(), 2);
        QCOMPARE(db.cli("SELECT name FROM subject_graph WHERE id = 9"), QStringList{"Izlaz 2"});
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestCards)
#include "tst_cards.moc"
