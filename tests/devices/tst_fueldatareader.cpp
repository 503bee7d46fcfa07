// The fuel data reader: a table of record streams (each also fed in random
// chunks) against the orders it makes, and the stored order read back with
// each engine's own client.
#include "DocumentFixture.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "FuelLogger.h"
#include "ItemModel.h"
#include "LogCapture.h"
#include "OrderDocumentModel.h"
#include "PosCore.h"
#include "Splits.h"

#include <QtTest>

namespace {

// Fuel names as the device sends them; item 1 "Kafa" and 3 "Knjiga" of
// the line fixture stand for the fuels.
void mapFuels(FuelLogger &reader)
{
    // The name is the lookup key: it has to equal the text between '*' and '+' of a record, blanks
    // and case included.
    reader.addFuelItem("DIZEL", 1);
    reader.addFuelItem("BMB 95", 3);
}

// Takes the last row as the newest order, and null when there are none. The tests compare the row
// count first, so an older order is not mistaken for a new one.
Document *lastOrder(PosCore &core)
{
    OrderDocumentModel *orders = core.orders();
    return orders->rowCount() ? orders->at(orders->rowCount() - 1) : nullptr;
}

} // namespace

// Each test sets up the database, then the core, then the reader. The reader is never handed the
// core, so the tests find its orders by watching core.orders() grow. Only the stored order runs on
// each engine; the others use Sqlite, as they look at parsing and at the list in memory.
class TestFuelDataReader : public QObject
{
    Q_OBJECT

private slots:
    void storedOrder_data() { DbFixture::addEngineRows(); }

    void storedOrder()
    {
        DOCUMENT_FIXTURE(db);
        PosCore core;
        FuelLogger reader;
        reader.setObjectName("gorivo");
        mapFuels(reader);
        const int before = core.orders()->rowCount();

        // 'd' opens the record, 12.5 up to '*' is the quantity, DIZEL up to '+' the fuel, and
        // '!!!' closes it. The text after '+' shows up in none of the columns compared below.
        reader.read("d12.5*DIZEL+T1 P2!!!");
        QCOMPARE(core.orders()->rowCount(), before + 1);
        Document *order = lastOrder(core);
        QVERIFY(order);
        QVERIFY(order->id() > 0);
        QCOMPARE(order->status(), QString("ok"));
        QCOMPARE(order->documentItemModel()->rowCount(), 1);

        // Quantity and price are scaled to whole numbers, so the row does not depend on how a
        // client prints decimals: 12.5 becomes 12500 and a price of 12.10 becomes 1210.
        const QStringList rows = db.cli(QStringLiteral(
            "SELECT d.type_id, d.status, d.description, i.item_id, i.description, %1, %2 "
            "FROM document d JOIN document_item i ON i.document_id = d.id WHERE d.id = %3")
            .arg(db.master().whole("i.quantity * 1000"), db.master().whole("i.price * 100"))
            .arg(order->id()));
        QCOMPARE(rows, QStringList{"11|ok|Kafa|1|Kafa|12500|1210"});
    }

    void recordStreams_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("itemId");     // of the one order made; 0: none
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("message"); // a warning or critical line, when one is due

        QTest::newRow("record") << QByteArray("d12.5*DIZEL+x!!!") << 1 << 12.5 << "";
        QTest::newRow("fuel name with a blank") << QByteArray("d40*BMB 95+7!!!") << 3 << 40.0 << "";
        QTest::newRow("no plus: name to the end") << QByteArray("d3.25*DIZEL!!!") << 1 << 3.25 << "";
        // The order line keeps three decimals, so 1.23456 becomes 1.235.
        QTest::newRow("quantity rounded by the line") << QByteArray("d1.23456*DIZEL+!!!") << 1 << 1.235 << "";
        QTest::newRow("quantity 0") << QByteArray("d0*DIZEL+x!!!") << 0 << 0.0 << "Neispravna kolicina ";
        QTest::newRow("negative quantity") << QByteArray("d-2*DIZEL+x!!!") << 0 << 0.0 << "Neispravna kolicina ";
        // A comma is no decimal point here: the record is refused, not cut down to 1 or read as
        // 1.5.
        QTest::newRow("quantity no number") << QByteArray("d1,5*DIZEL+!!!") << 0 << 0.0 << "Neispravna kolicina ";
        // Qt converts "inf" to a number greater than 0, so a check for a valid positive number
        // would not be enough to refuse it.
        QTest::newRow("infinite quantity") << QByteArray("dinf*DIZEL+!!!") << 0 << 0.0 << "Neispravna kolicina ";
        QTest::newRow("fuel not in the table") << QByteArray("d5*Benzin+x!!!") << 0 << 0.0
                                               << "Nije podesena vrsta goriva ";
        QTest::newRow("names are case-sensitive") << QByteArray("d5*DIZEl+x!!!") << 0 << 0.0
                                                  << "Nije podesena vrsta goriva ";
        // Two '!' followed by another byte do not end a record. What was gathered is dropped and
        // logged without the '!', and the next 'd' starts the record that makes the order of 2.
        QTest::newRow("broken end, then a record")
            << QByteArray("d12.5*DIZEL+x!!yd2*DIZEL+!!!") << 1 << 2.0 << "odbaceni podaci \"d12.5*DIZEL+xy\"";
        // A 'd' opens a new record even inside a fuel name, so a name with a small d could not get
        // through.
        QTest::newRow("second d starts over")
            << QByteArray("d12*DIZd7*DIZEL+!!!") << 1 << 7.0 << "odbaceni podaci \"d12*DIZ\"";
        QTest::newRow("text before a record")
            << QByteArray("\r\nOK\r\nd9*DIZEL+!!!") << 1 << 9.0 << "odbaceni podaci";
        // Dropping the overlong text must not cost the record that follows it: the order of 1 is
        // still made.
        QTest::newRow("endless text is cut at the bound")
            << QByteArray(600, 'z') + "d1*DIZEL+!!!" << 1 << 1.0 << "odbaceni podaci";
        // Here the bound is passed inside the record. Its start is thrown away with the rest, so
        // the '!!!' that comes later closes nothing and no order is made.
        QTest::newRow("endless record is cut at the bound")
            << "d1*DIZEL+" + QByteArray(600, '7') + "!!!" << 0 << 0.0 << "odbaceni podaci \"d1*DIZEL+777";
        // The stream stops with the record still open; it is the extra 'd' sent by the test that
        // breaks it and brings the log line.
        QTest::newRow("two '!' only: broken at the next d")
            << QByteArray("d12.5*DIZEL+x!!") << 0 << 0.0 << "odbaceni podaci \"d12.5*DIZEL+x\"";
    }

    void recordStreams()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, itemId);
        QFETCH(double, quantity);
        QFETCH(QString, message);

        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        PosCore core;
        // The result must not depend on where the chunks are cut. Each split gets a new reader, so
        // no bytes are left over from the one before, but the core is shared and its orders pile
        // up, hence the count taken afresh each time.
        for (const Split &split : QList<Split>{{"whole", {stream}}} + randomSplits(stream, 4, 7)) {
            FuelLogger reader;
            reader.setObjectName("gorivo");
            mapFuels(reader);
            const int before = core.orders()->rowCount();
            LogCapture log;
            log.setQuiet(true);
            for (const QByteArray &chunk : split.chunks)
                reader.read(chunk);
            // a record is closed by the next 'd' at the latest
            reader.read("d");

            // Also catches a second order, for instance one made from the broken record in front
            // of a good one.
            QCOMPARE(core.orders()->rowCount(), before + (itemId ? 1 : 0));
            if (itemId) {
                Document *order = lastOrder(core);
                DocumentItem *line = order->documentItemModel()->at(0);
                QVERIFY(line);
                QCOMPARE(line->value("item_id").toInt(), itemId);
                QCOMPARE(line->value("quantity").toDouble(), quantity);
            }
            if (message.isEmpty()) {
                // Only critical lines and dropped data count as failures here; other warnings are
                // let through.
                QVERIFY2(!log.contains(QtCriticalMsg, "") && !log.contains(QtWarningMsg, "odbaceni"),
                         qPrintable(split.name + log.dump()));
            } else {
                QVERIFY2(log.contains(message), qPrintable(split.name + log.dump()));
            }
        }
    }

    void fuelTableNamesKnownItems()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        PosCore core;
        FuelLogger reader;
        LogCapture log;
        log.setQuiet(true);
        reader.addFuelItem("DIZEL", 1);
        QVERIFY(log.contains(QtDebugMsg, "gorivo/artikal \"DIZEL\" \"Kafa\""));
        // an unknown item is left out silently; a known name takes the new item
        reader.addFuelItem("BMB", 999);
        reader.addFuelItem("DIZEL", 3);
        // Comparing the whole map proves both points at once: BMB was not added, and DIZEL moved
        // from 1 to 3 without a second entry.
        QCOMPARE(reader.fuels, (QMap<QString, int>{{"DIZEL", 3}}));

        // the item leaves the model after the mapping: the record is refused
        const int orders = core.orders()->rowCount();
        ItemModel::instance()->removeRow(3);
        // The map still holds DIZEL, so it is the item lookup made for the record itself that
        // fails, not the fuel name.
        reader.read("d4*DIZEL+!!!");
        QCOMPARE(core.orders()->rowCount(), orders);
        QVERIFY(log.contains(QtCriticalMsg, "Nije pronadjen artikal za gorivo"));
    }

    void failedSaveStillReachesTheCashier()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        PosCore core;
        FuelLogger reader;
        mapFuels(reader);
        const int orders = core.orders()->rowCount();
        // The table goes only after the core and the reader are set up, so the first thing to miss
        // it is the saving of the order.
        QVERIFY(db.exec("DROP TABLE document_item"));
        LogCapture log;
        log.setQuiet(true);
        reader.read("d8*DIZEL+!!!");
        QVERIFY2(log.contains(QtCriticalMsg, "Greska snimanja narudzbe"), qPrintable(log.dump()));
        QCOMPARE(core.orders()->rowCount(), orders + 1);
        // The order in the list keeps its line although the save failed, so the fuel already
        // dispensed can still be charged.
        QCOMPARE(lastOrder(core)->documentItemModel()->rowCount(), 1);
    }
};

QTEST_MAIN(TestFuelDataReader)
#include "tst_fueldatareader.moc"
