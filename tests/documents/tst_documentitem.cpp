// The document line as a stored row: column conventions, item and stock
// look-ups, texts, JSON, and saving with its discount rows (SQLite and
// MariaDB).
#include "Discount.h"
#include "DocumentItem.h"
#include "DocumentItemDiscountModel.h"
#include "ItemStock.h"
#include "LinesFixture.h"
#include "LogCapture.h"

#include <QJsonArray>
#include <QLocale>
#include <QtTest>

#include <memory>

// Each test builds its own fixture and works on single lines without a Document around them.
// persistence() runs once per engine row, the others on SQLite only.
class TestDocumentItem : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and before each data row. The models are shared by the
    // whole program, so without the reset they could still hold rows from the database of the test
    // before.
    void init() { LinesFixture::resetModels(); }

    void columnConventions()
    {
        LinesFixture fixture(DbFixture::Sqlite);
        QVERIFY(fixture.isValid());
        DocumentItem line;
        line.setUserId(0);
        line.setItemStockId(0);
        line.setTaxExemptId(0);
        line.setDocumentId(0);
        line.setBundleItemId(0);
        // Of the five ids set to 0 these three become NULL, and contains() shows that the columns
        // were really written. The document and bundle ids keep the 0 as a number.
        for (const char *column : {"user_id", "item_stock_id", "tax_exempt_id"}) {
            QVERIFY2(line.contains(column), column);
            QVERIFY2(line.value(column).isNull(), column);
        }
        QCOMPARE(line.value("document_id"), QVariant(0));
        QCOMPARE(line.value("bundle_item_id"), QVariant(0));

        // Spaces around the size are cut off. When nothing is left the column becomes NULL, which
        // reads back as an empty text.
        line.setSize("  42 ");
        QCOMPARE(line.value("size"), QVariant("42"));
        line.setSize("   ");
        QVERIFY(line.value("size").isNull());
        QCOMPARE(line.size(), QString());
        line.setProduced(QDateTime());
        QVERIFY(line.value("produced").isNull());
        line.setReserve(true);
        QVERIFY(line.reserve());

        // The quantity comes first because it is the upper limit of the delivery: with 3 ordered,
        // 5 becomes 3, and -1 is raised to 0.
        line.setQuantity(3);
        line.setDelivery(5);
        QCOMPARE(line.delivery(), 3.0);
        line.setDelivery(-1);
        QCOMPARE(line.delivery(), 0.0);
        // The delivery is kept to three decimals, so 1.23456 is rounded up to 1.235.
        line.setDelivery(1.23456);
        QCOMPARE(line.delivery(), 1.235);

        // No item, no description: empty texts and the default measure.
        QCOMPARE(line.description(), QString());
        QCOMPARE(line.measure(), QStringLiteral("kom"));
        QCOMPARE(line.code(), QString());
        QVERIFY(!line.item());
    }

    void itemData()
    {
        LinesFixture fixture(DbFixture::Sqlite);
        QVERIFY(fixture.isValid());
        DocumentItem line;
        // Setting the item also writes its price and tax into the columns of the line, where they
        // can be read without the item.
        line.setItemId(3);
        QCOMPARE(line.description(), QStringLiteral("Knjiga"));
        QCOMPARE(line.price(), 5.0);
        QCOMPARE(line.value("tax_id").toInt(), 3);
        QCOMPARE(line.measure(), QStringLiteral("kg"));
        QCOMPARE(line.code(), QStringLiteral("N3"));
        // An empty description does not blank the line: the name of the item is shown again.
        line.setDescription(QString());
        QCOMPARE(line.description(), QStringLiteral("Knjiga"));

        // An item without tax keeps the tax of the line.
        line.setItemId(10);
        QCOMPARE(line.value("tax_id").toInt(), 3);
        QCOMPARE(line.taxPercent(), 0.0);

        // An unknown item: no price, no tax, no discounts, empty text.
        line.addDiscount(LinesFixture::discount(1));
        LogCapture log;
        line.setItemId(77);
        QVERIFY(log.contains(QtCriticalMsg, "Artikal nije pronadjen "));
        // The line keeps the id although no such item exists. Price and tax become NULL, the
        // description an empty text, and the discount added just before is dropped.
        QCOMPARE(line.itemId(), 77);
        QVERIFY(line.value("price").isNull());
        QVERIFY(line.value("tax_id").isNull());
        QCOMPARE(line.value("description"), QVariant(QString("")));
        QCOMPARE(line.discounts()->rowCount(), 0);

        // The item's own discount.
        line.setItemId(9);
        // The discount is worked out from the amount of the line, so the quantity has to be set
        // first. 3.33 % of 1 × 30.00 is 0.999, and it is not rounded to cents.
        line.setQuantity(1);
        line.applyItemDiscount();
        QCOMPARE(line.discounts()->rowCount(), 1);
        QCOMPARE(line.discount(), 0.999); // 3.33 % of 30.00
        line.setItemId(2);
        line.applyItemDiscount(); // no discount on the item
        // The row that is left is the one of item 9. A change to another known item keeps it, and
        // applying an item without a discount of its own neither adds nor removes anything.
        QCOMPARE(line.discounts()->rowCount(), 1);
    }

    void stockRow()
    {
        LinesFixture fixture(DbFixture::Sqlite);
        QVERIFY(fixture.isValid());
        ItemStock stock;
        stock.setId(5);
        stock.setSize(" 42");
        stock.setColor("crvena");
        stock.setBatch("B1");
        stock.setSerial("S-1");
        stock.setDot("2319");
        stock.setExpires(QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
        DocumentItem line;
        // The line takes over the id and the details of the stock row, and the size loses its
        // leading space on the way.
        line.setItemStock(&stock);
        QCOMPARE(line.itemStockId(), 5);
        QCOMPARE(line.size(), QStringLiteral("42"));
        QCOMPARE(line.color(), QStringLiteral("crvena"));
        QCOMPARE(line.serial(), QStringLiteral("S-1"));
        QCOMPARE(line.dot(), QStringLiteral("2319"));
        QCOMPARE(line.expires(), QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
        QVERIFY(line.produced().isNull());
        LogCapture log;
        // A null stock row is logged as an error but still has an effect: the stock id and the
        // details taken from the earlier row are emptied.
        line.setItemStock(nullptr);
        QVERIFY(log.contains(QtCriticalMsg, "Primijeni zalihe nullptr"));
        QVERIFY(line.value("item_stock_id").isNull());
        QVERIFY(line.value("color").isNull());
        QVERIFY(line.expires().isNull());
    }

    void texts()
    {
        LinesFixture fixture(DbFixture::Sqlite);
        QVERIFY(fixture.isValid());
        DocumentItem line;
        // Without any detail the text is empty and has no brackets.
        QCOMPARE(line.variantText(), QString());
        line.setColor("red");
        line.setSize("42");
        line.setSerial("not shown");
        const QDateTime until(QDate(2027, 3, 1), QTime(12, 0));
        line.setExpires(until);
        // The serial number is set but left out. The date is written in the short format of the
        // system, so the expected text is built with the same locale and holds on any machine.
        QCOMPARE(line.variantText(),
                 QStringLiteral("(red,42,-") + QLocale::system().toString(until, QLocale::ShortFormat) + ")");

        line.setItemId(1);
        line.setQuantity(2);
        line.setTaxExemptId(1);
        QCOMPARE(line.taxExemptCode(), QStringLiteral("PDV-O"));
        QJsonObject json = line.toJson();
        QCOMPARE(json.value("tax_exempt_code").toString(), QStringLiteral("PDV-O"));
        // The line is exempt from tax, so its total is 2 × 10.00. Without the exemption the price
        // of the same item is 12.10.
        QCOMPARE(json.value("basePrice").toDouble(), 10.0);
        QCOMPARE(json.value("total").toDouble(), 20.0);
        QVERIFY(json.value("documentItemDiscount").isArray());
        line.setTaxExemptId(0);
        line.addDiscount(LinesFixture::discount(1));
        json = line.toJson();
        // Without an exemption the key is left out of the JSON altogether and not sent as an empty
        // text.
        QVERIFY(!json.contains("tax_exempt_code"));
        QCOMPARE(json.value("documentItemDiscount").toArray().size(), 1);
        QCOMPARE(json.value("documentItemDiscount").toArray().at(0).toObject().value("discount_id").toInt(), 1);
        // With the tax back in the price, 2 × 12.10 is 24.20, and the 10 % discount of 2.42 leaves
        // 21.78.
        QCOMPARE(json.value("total").toDouble(), 21.78);

        QString debugText;
        QDebug(&debugText) << static_cast<const DocumentItem *>(&line);
        // Only the start of the text is compared, so whatever follows the discount is free to
        // change.
        QVERIFY2(debugText.startsWith("StavkaDokumenta: 0 Kafa 2 * 12.1 - 2.42"), qPrintable(debugText));
    }

    void persistence_data() { DbFixture::addEngineRows(); }
    void persistence()
    {
        LINES_FIXTURE(fixture);
        MasterFixture &db = fixture.master();
        QVERIFY(fixture.addDocuments({1}));
        // No model takes this line over, so the unique_ptr deletes it, also when a check ends the
        // test early.
        std::unique_ptr<DocumentItem> line(LinesFixture::line(1, 2));
        line->setDocumentId(1);
        // The flag is set so that the save has to get by with a value that has no column in the
        // table.
        line->setReserve(true);
        line->addDiscount(LinesFixture::discount(1));
        line->addDiscount(LinesFixture::discount(3));
        QVERIFY(line->dbSave());
        QVERIFY(line->id() != 0);
        const QString id = QString::number(line->id());
        // The amounts are multiplied up to whole numbers, so that the way an engine prints
        // decimals does not matter: 24200 is 2.42 and 10000 is 1.00.
        QCOMPARE(db.cli("SELECT discount_id, " + db.whole("amount * 10000") + " FROM document_item_discount "
                        "WHERE document_item_id = " + id + " ORDER BY id"),
                 QStringList({"1|24200", "3|10000"}));
        // The discounts come to 3.42 of 24.20, which is 14.132 % and is kept as 14.13. The total
        // follows from the rounded percentage: 24.20 × 0.8587 is 20.7805 and not 20.78.
        QCOMPARE(db.cli("SELECT " + db.whole("total * 10000") + ", " + db.whole("discount_percent * 100")
                        + " FROM document_item WHERE id = " + id),
                 QStringList{"207805|1413"});

        // Read back: the same line with its discounts; saving it again
        // writes nothing.
        DocumentItem loaded;
        loaded.dbLoad(line->id());
        QCOMPARE(loaded.discounts()->rowCount(), 2);
        QCOMPARE(loaded.total(), line->total());
        QVERIFY(!loaded.isModified());
        QVERIFY(!loaded.needsSave());
        LogCapture log;
        // A save that has nothing to write still answers true. The log starts just before it, so
        // an update message could only come from this call.
        QVERIFY(loaded.dbSave());
        QVERIFY(!log.contains("Ažuriran zapis"));

        // A mode 0 discount replaces the stored rows; they leave the table
        // with the line's save.
        loaded.addDiscount(LinesFixture::discount(5));
        QCOMPARE(db.cli("SELECT COUNT(*) FROM document_item_discount"), QStringList{"2"});
        // Discount rows waiting to be deleted count as a change of the line. Otherwise the save
        // could be skipped and the old rows would stay in the table.
        QVERIFY(loaded.isModified());
        QVERIFY(loaded.dbSave());
        QCOMPARE(db.cli("SELECT discount_id FROM document_item_discount"), QStringList{"5"});
        // The list of removed rows is empty after the save, so a later save does not try to delete
        // them again.
        QVERIFY(loaded.discounts()->removed().isEmpty());

        // A detached line is a new row with new discount rows.
        loaded.dbDetach();
        QCOMPARE(loaded.id(), 0);
        QVERIFY(loaded.dbSave());
        QVERIFY(loaded.id() != line->id());
        // The detached line left the stored one alone: each of the two lines now has one discount
        // row, the older one still under the first id.
        QCOMPARE(db.cli("SELECT document_item_id FROM document_item_discount ORDER BY id"),
                 QStringList({id, QString::number(loaded.id())}));
        // The id of the new discount row was written back into the model, so the row in memory and
        // the one in the table belong together.
        QCOMPARE(loaded.discounts()->at(0)->id(), db.cli("SELECT MAX(id) FROM document_item_discount").value(0).toInt());

        // The reserve flag never reaches the table.
        QVERIFY(!Record::hasColumn("document_item", "reserve"));
    }
};

QTEST_MAIN(TestDocumentItem)
#include "tst_documentitem.moc"
