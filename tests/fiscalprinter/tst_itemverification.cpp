/*
 * Checks how a fiscal printer driver brings the device's item table into line with the catalogue,
 * using ImitatedPrinter in place of hardware. Before every test function, init() builds a new
 * SQLite database whose items 1 to 4 carry the fiscal ids 10 to 13, and those fiscal ids are the
 * keys of the device table and of the work lists. A test queues items with verifyItem() and its
 * relatives, lets runUntilIdle() work through the reads and the programming, and then compares the
 * sent commands, the signals and the captured log.
 */
#include "ImitatedPrinter.h"
#include "Item.h"
#include "ItemModel.h"
#include "LogCapture.h"
#include "MasterFixture.h"
#include "TaxModel.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The id is the catalogue id, not the fiscal id. An id missing from the index would give null, so
// the tests pass just the ids that init() inserts.
Item *item(int id)
{
    return static_cast<Item *>(ItemModel::instance()->rowsById.value(id));
}

} // namespace

// Items are read back from the device, compared and programmed where they
// are missing or differ, before any receipt starts.
class TestItemVerification : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void missingItemIsProgrammed();
    void matchingItemIsVerifiedOnce();
    void differingCopyIsReprogrammed_data();
    void differingCopyIsReprogrammed();
    void priceChangeReprogramsOnlyWhenDeviceKeepsPrices();
    void longNameIsCut();
    void verificationOff();
    void runWithOneRefusal();
    void itemsGoBeforeReceipts();
    void manualAnswersOnlyLog();
    void unknownItemId();

private:
    QScopedPointer<MasterFixture> m_db;
};

void TestItemVerification::init()
{
    // reset() receives a fixture that is already built, so an old one still held here would
    // overlap with the new one. cleanup() prevents that by dropping it after every test.
    m_db.reset(new MasterFixture(DbFixture::Sqlite));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // Item 1 has a fiscal name of its own, item 3 has price 0 and item 4 a name over 26
    // characters; the tests below rely on each of these.
    QVERIFY(m_db->exec(QStringLiteral(
        "INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'PDV 21', 21, 4);"
        "INSERT INTO tax (id, name, percent, tax_group) VALUES (2, 'PDV 7', 7, 2);"
        "INSERT INTO item (id, type_id, tax_id, code, name, fiscal_name, price, fiscal_id) "
        "VALUES (1, 1, 1, 'A1', 'Hljeb', 'HLJEB', 1.2, 10);"
        "INSERT INTO item (id, type_id, tax_id, code, name, price, fiscal_id) VALUES (2, 1, 2, 'A2', 'Mlijeko', 0.99, 11);"
        "INSERT INTO item (id, type_id, tax_id, code, name, price, fiscal_id) VALUES (3, 1, 1, 'A3', 'Kesa', 0, 12);"
        "INSERT INTO item (id, type_id, tax_id, code, name, price, fiscal_id) "
        "VALUES (4, 1, 1, 'A4', 'Cokoladni kolac sa visnjama i slagom', 3.5, 13)")));
    QCOMPARE(ItemModel::instance()->rows.size(), 4);
}

void TestItemVerification::cleanup()
{
    m_db.reset();
}

void TestItemVerification::missingItemIsProgrammed()
{
    ImitatedPrinter fp;
    QSignalSpy verified(&fp, &FiscalPrinter::itemVerified);
    LogCapture log;
    fp.verifyItem(item(1));
    fp.verifyItem(item(1)); // asked again before the device answered: one read
    QCOMPARE(fp.itemsToVerify().size(), 1);
    fp.runUntilIdle();
    // One read and one programming, although the item was asked for twice. The device is not read
    // again after programming.
    QCOMPARE(fp.sent, (QStringList{QStringLiteral("Citanje artikla"), QStringLiteral("Programiranje artikla")}));
    QCOMPARE(verified.count(), 1);
    // The fiscal name HLJEB is programmed, not the name Hljeb, and the group is the tax row's
    // tax_group 4, not its id 1.
    const FPItem programmed = fp.deviceItems.value(10);
    QCOMPARE(programmed.name, QStringLiteral("HLJEB"));
    QCOMPARE(programmed.taxGroup, 4);
    QCOMPARE(programmed.price, 1.2);
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Artikal nije pronadjen, potrebno je programiranje")));
    QVERIFY(log.contains(QStringLiteral("Verifikacija artikala zavrsena uspjesno")));
    QVERIFY(fp.verifiedItems().contains(10));
}

void TestItemVerification::matchingItemIsVerifiedOnce()
{
    ImitatedPrinter fp;
    // Neither number between the id and the tax group is the catalogue price 0.99, yet the copy
    // counts as matching: name and tax group decide here.
    fp.deviceItems.insert(11, FPItem{11, 0, 5.0, 2, QStringLiteral("Mlijeko")});
    QSignalSpy verified(&fp, &FiscalPrinter::itemVerified);
    fp.verifyItem(item(2));
    fp.runUntilIdle();
    QCOMPARE(fp.sent, QStringList{QStringLiteral("Citanje artikla")});
    QCOMPARE(verified.count(), 1);
    LogCapture log;
    // An item verified earlier is answered inside verifyItem() itself: the signal count rises with
    // no cycle run and nothing is queued.
    fp.verifyItem(item(2));
    QCOMPARE(verified.count(), 2);
    QVERIFY(fp.itemsToVerify().isEmpty());
    QVERIFY(log.contains(QStringLiteral("Artikal ranije verifikovan")));
}

void TestItemVerification::differingCopyIsReprogrammed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("taxGroup");
    // Names are compared exactly, so one trailing blank is already a difference. An empty slot is
    // a record the device does return, but with nothing in it, and it is programmed like a missing
    // item.
    QTest::newRow("trailing blank") << QStringLiteral("Mlijeko ") << 2;
    QTest::newRow("other group") << QStringLiteral("Mlijeko") << 1;
    QTest::newRow("empty slot") << QString() << 0;
}

void TestItemVerification::differingCopyIsReprogrammed()
{
    QFETCH(QString, name);
    QFETCH(int, taxGroup);
    ImitatedPrinter fp;
    fp.deviceItems.insert(11, FPItem{11, 0, 0.0, taxGroup, name});
    fp.verifyItem(item(2));
    fp.runUntilIdle();
    QCOMPARE(fp.sent.count(QStringLiteral("Programiranje artikla")), 1);
    QCOMPARE(fp.deviceItems.value(11).name, QStringLiteral("Mlijeko"));
    QCOMPARE(fp.deviceItems.value(11).taxGroup, 2);
}

void TestItemVerification::priceChangeReprogramsOnlyWhenDeviceKeepsPrices()
{
    for (bool canChangePrice : {true, false}) {
        ImitatedPrinter fp;
        fp.setCanChangePrice(canChangePrice);
        fp.verifyItem(item(2));
        fp.runUntilIdle();
        fp.sent.clear();
        item(2)->setPrice(1.09);
        fp.verifyItem(item(2));
        // No cycle runs after the price change: the item goes straight to the programming list
        // without a new read, and that happens just for a device that cannot change prices.
        QCOMPARE(fp.itemsToProgram().size(), canChangePrice ? 0 : 1);
        // Both rounds share the same Item. Left at 1.09, the second round would program that price
        // first, and setting 1.09 again would be no change to detect.
        item(2)->setPrice(0.99);
    }
}

void TestItemVerification::longNameIsCut()
{
    ImitatedPrinter fp;
    const FPItem fp4 = fp.fpItem(item(4));
    // The cut falls at 26 characters even inside a word: "visnjama" loses its last letter and the
    // rest of the name goes.
    QCOMPARE(fp4.name, QStringLiteral("Cokoladni kolac sa visnjam"));
    QCOMPARE(fp4.name.size(), 26);
    QCOMPARE(fp4.id, 13);
    QCOMPARE(fp4.extra, 0.0);
}

void TestItemVerification::verificationOff()
{
    ImitatedPrinter fp;
    fp.setVerifyItems(false);
    LogCapture log;
    fp.verifyItem(item(1));
    fp.verifyAllItems();
    QVERIFY(fp.itemsToVerify().isEmpty());
    // Loading still runs and logs its count with verification off: 3 of the four items, since the
    // one at price 0 is left out. Nothing is queued.
    QVERIFY(log.contains(QStringLiteral("Ucitano 3 artikala za verifikaciju")));
}

void TestItemVerification::runWithOneRefusal()
{
    ImitatedPrinter fp;
    // Refusals are listed by fiscal id, so 11 is catalogue item 2. The failed signal carries the
    // Item itself, and the other two items still go through.
    fp.refusedItems.insert(11);
    QSignalSpy failed(&fp, &FiscalPrinter::itemFailed);
    LogCapture log;
    fp.verifyAllItems(); // the item at price 0 is skipped
    QCOMPARE(fp.itemsToVerify().keys(), (QList<int>{10, 11, 13}));
    fp.runUntilIdle();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().value<Item *>(), item(2));
    QVERIFY(log.contains(QStringLiteral("Cijena artikla 0, preskocena verifikacija")));
    QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("Verifikacija artikala zavrsena, broj gresaka:  1")));
    QVERIFY(!fp.verifiedItems().contains(11));
}

void TestItemVerification::itemsGoBeforeReceipts()
{
    ImitatedPrinter fp;
    FPReceipt receipt;
    FPSale sale;
    sale.item = 10;
    sale.quantity = 1;
    sale.price = 1.2;
    receipt.sales << sale;
    receipt.payments << FPPayment();
    // The receipt is queued before the item on purpose, so that the order of the sent commands
    // shows the item work overtaking it.
    fp.printReceipt(&receipt);
    fp.verifyItem(item(1));
    fp.runUntilIdle();
    QCOMPARE(fp.sent.mid(0, 3), (QStringList{QStringLiteral("Citanje artikla"), QStringLiteral("Programiranje artikla"),
                                             QStringLiteral("Otvaranje racuna")}));
    // A cancelled run reports every waiting item as failed.
    fp.deleteAllItems();
    // Item 1 was verified above. Without deleteAllItems() it would be answered at once, and the
    // cancel would report one failure instead of two.
    fp.verifyItem(item(1));
    fp.verifyItem(item(2));
    QSignalSpy failed(&fp, &FiscalPrinter::itemFailed);
    fp.cancelAll();
    QCOMPARE(failed.count(), 2);
}

void TestItemVerification::manualAnswersOnlyLog()
{
    ImitatedPrinter fp;
    LogCapture log;
    // No verification is waiting for these answers, so they are logged as manual work and must not
    // mark an item as verified.
    fp.itemReceived(FPItem{99, 0, 1, 0, QStringLiteral("x")});
    fp.itemProgrammed(99, true);
    fp.itemProgrammed(98, false);
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Izvrseno RUCNO citanje artikla")));
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Izvrseno RUCNO programiranje artikla fp: 99")));
    QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("RUCNO programiranje artikla fp: 98")));
    QVERIFY(fp.verifiedItems().isEmpty());
}

void TestItemVerification::unknownItemId()
{
    ImitatedPrinter fp;
    LogCapture log;
    fp.verifyItemId(77);
    QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("Preskocena verifikacija, artikal nije pronadjen")));
    // The argument is a catalogue id while the list is keyed by fiscal id, hence 2 in and 11 out.
    fp.verifyItemId(2);
    QCOMPARE(fp.itemsToVerify().keys(), QList<int>{11});
}

QTEST_MAIN(TestItemVerification)
#include "tst_itemverification.moc"
