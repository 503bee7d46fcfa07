// Every master-data model on both engines: loading from the tables, merging
// a server array (insert, update, newer version, delete on replace), and the
// tables read back by the engines' own clients.
#include "CollectionGraphModel.h"
#include "CollectionItemModel.h"
#include "CollectionModel.h"
#include "Contact.h"
#include "DiscountModel.h"
#include "File.h"
#include "FileModel.h"
#include "Fiscal.h"
#include "IdentityTypeModel.h"
#include "Item.h"
#include "ItemBarcodeModel.h"
#include "ItemGraphModel.h"
#include "ItemImage.h"
#include "ItemImageModel.h"
#include "ItemModel.h"
#include "LogCapture.h"
#include "MasterFixture.h"
#include "Report.h"
#include "ReportModel.h"
#include "Subject.h"
#include "SubjectGraphModel.h"
#include "SubjectModel.h"
#include "TaxExemptModel.h"
#include "TaxModel.h"
#include "TempWorkDir.h"

#include <QThread>
#include <QtTest>

namespace {

// The ids come back in the order the model holds its rows, so a comparison with this list checks
// the order as well as which rows are there.
template<typename M>
QList<int> ids(const M *model)
{
    QList<int> list;
    for (const Record *row : model->rows)
        list.append(row->id());
    return list;
}

} // namespace

// A test slot here has a twin ending in _data that adds the rows naming the engines, and its body
// starts with MASTER_FIXTURE. After that the usual path is the same: insert rows with SQL, ask for
// the model, compare what it holds, merge a JSON array, then read the table back with db.cli. The
// inserts have to come before the first instance() call, because the ids are compared straight
// after it with no separate load. The second argument of update and loadJson is the replace
// switch.
class TestStorage : public QObject
{
    Q_OBJECT

private slots:
    void items_data() { DbFixture::addEngineRows(); }
    void items()
    {
        MASTER_FIXTURE(db);
        QVERIFY(db.exec("INSERT INTO item (id, type_id, code, name, price, version, fiscal_id) VALUES "
                        "(1, 1, 'K1', 'Kafa', 1.5, 1, NULL), (2, 1, 'C2', 'Čaj', 1.2, 1, NULL), "
                        "(3, 0, NULL, 'Pića', NULL, 1, 57), (4, 2, 'U4', 'Usluga', 10, 1, 3)"));
        // The SET column of MySQL and the integer of SQLite read as one bit set.
        QVERIFY(db.exec(db.isSqlite() ? "UPDATE item SET flags = 9 WHERE id = 1"
                                      : "UPDATE item SET flags = 'Stock,Serial' WHERE id = 1"));

        // Capturing starts before the model is asked for, because the "Max fiscal id" line is
        // expected before a fiscal number has been requested.
        LogCapture log;
        ItemModel *model = ItemModel::instance();
        QCOMPARE(ids(model), (QList<int>{1, 2, 4})); // the group stays out
        // Two members of the set add up to 9, so they stand for the bits 1 and 8. The same number
        // has to come out of SQLite, where 9 was stored directly.
        QCOMPARE(static_cast<Item *>(model->rowsById.value(1))->flags(), 9);
        QVERIFY(log.contains(QtDebugMsg, "Max fiscal id"));

        // The counter starts above the highest stored id, groups included.
        auto *tea = static_cast<Item *>(model->rowsById.value(2));
        // The highest stored number is 57 and belongs to item 3, a group that the model does not
        // hold. A counter that looked only at the model's rows would see 3 and give out 4. Asking
        // for the number is what assigns it, and the read below shows that it is already in the
        // table.
        QCOMPARE(tea->fiscalId(), 58);
        // A number that is already stored is returned as it is; only an item without one takes the
        // next from the counter.
        QCOMPARE(static_cast<Item *>(model->rowsById.value(4))->fiscalId(), 3);
        QCOMPARE(db.cli("SELECT id, fiscal_id FROM item WHERE id IN (2, 4) ORDER BY id"),
                 (QStringList{"2|58", "4|3"}));
        // Handing out a number writes it to the table but must not leave the row marked as
        // modified.
        QVERIFY(!tea->isModified());

        // Server rows: 1 newer with a new price, 4 equal, 5 new, 2 gone.
        model->loadJson(jsonArray(R"([
            {"id": 1, "type_id": 1, "code": "K1", "name": "Kafa", "price": 1.6, "version": 2, "flags": 9},
            {"id": 4, "type_id": 2, "code": "U4", "name": "Usluga", "price": 10, "version": 1, "fiscal_id": 3},
            {"id": 5, "type_id": 1, "code": "S5", "name": "Sok", "price": 2.2, "version": 1, "flags": 3},
            {"id": 5, "type_id": 1, "code": "S5", "name": "Sok 0.25", "price": 2.2, "version": 1, "flags": 3}
        ])"), true);
        QCOMPARE(model->commitErrors, 0);
        // Item 2 is gone because replace was asked for and the array does not name it. Item 5 came
        // twice with the same version and is held once.
        QCOMPARE(ids(model), (QList<int>{1, 4, 5}));
        // Of two entries with one id the later one wins, even though its version is no higher.
        QCOMPARE(model->rowsById.value(5)->name(), QStringLiteral("Sok 0.25"));
        // Prices are scaled to whole numbers so that both clients print them alike: 1.6 reads as
        // 160 and 2.2 as 220. Adding 0 to flags makes MySQL print the set as a number. Group 3 is
        // still in the table: replace removed a row the model had held, and the group was not one
        // of those.
        QCOMPARE(db.cli(QString("SELECT id, name, %1, version, flags+0 FROM item ORDER BY id")
                            .arg(db.whole("price * 100"))),
                 (QStringList{"1|Kafa|160|2|9", "3|Pića|NULL|1|NULL", "4|Usluga|1000|1|NULL",
                              "5|Sok 0.25|220|1|3"}));
    }

    void fiscalIdsAcrossThreads_data() { DbFixture::addEngineRows(); }
    void fiscalIdsAcrossThreads()
    {
        MASTER_FIXTURE(db);
        QString rows;
        // The second arg() fills both %2 markers, so id 2 adds ", (2, 1, 'A2', 1)". No fiscal_id
        // is given, which leaves all 40 items without a number.
        for (int id = 1; id <= 40; ++id)
            rows += QString("%1(%2, 1, 'A%2', 1)").arg(id > 1 ? ", " : "").arg(id);
        QVERIFY(db.exec("INSERT INTO item (id, type_id, name, price) VALUES " + rows));
        ItemModel *model = ItemModel::instance();
        // Two threads (a fiscal printer and the sales screen) number the same
        // items at once: every item gets one number, no number twice.
        QVector<QVector<int>> seen(2);
        // The outer vector has its two entries before a thread starts and is not resized
        // afterwards, so a worker appends only to the list at its own index. The index is captured
        // by value because the loop variable changes while the threads run.
        QList<QThread *> threads;
        for (int t = 0; t < 2; ++t) {
            threads << QThread::create([model, t, &seen] {
                for (Record *row : model->rows)
                    seen[t].append(static_cast<Item *>(row)->fiscalId());
                // This has to run on the worker itself, after its last fiscalId() call, since it
                // concerns the connection of the calling thread.
                Baza::instance()->closeThreadConnection();
            });
            threads.last()->start();
        }
        for (QThread *thread : threads) {
            // Waiting in steps of 5 ms lets the main thread handle events in between. A plain
            // wait() would hold up whatever a worker had queued for it. The thread object is
            // deleted only once wait() has returned true, because destroying a running QThread
            // aborts the program.
            while (!thread->wait(5))
                QCoreApplication::processEvents();
            delete thread;
        }
        // Both workers walk model->rows in the same order, so equal lists mean that both got the
        // same number for the same item.
        QCOMPARE(seen[0], seen[1]);
        QCOMPARE(QSet<int>(seen[0].cbegin(), seen[0].cend()).size(), 40);
        // With nothing stored the counter starts at 1. Forty distinct values between 1 and 40
        // leave no gap, so the race did not use up a number either.
        QCOMPARE(db.cli("SELECT COUNT(DISTINCT fiscal_id), MIN(fiscal_id), MAX(fiscal_id) FROM item"),
                 QStringList{"40|1|40"});
    }

    void barcodes_data() { DbFixture::addEngineRows(); }
    void barcodes()
    {
        MASTER_FIXTURE(db);
        QVERIFY(db.exec("INSERT INTO item (id, name, price) VALUES (1, 'Voda', 1), (2, 'Sok', 2);"
                        "INSERT INTO item_barcode (id, item_id, barcode, quantity, version) VALUES "
                        "(1, 1, '3870001', 1, 1), (2, 1, '3870006', 6, 1), (3, 2, '3870010', 1, 1)"));
        ItemBarcodeModel *model = ItemBarcodeModel::instance();
        QCOMPARE(ids(model), (QList<int>{1, 2, 3}));
        // Item 1 has two barcodes, and the one for the pack of 6 must lead to the same item.
        QCOMPARE(model->findItemId("3870006"), 1);
        model->update(jsonArray(R"([
            {"id": 2, "item_id": 1, "barcode": "3870006", "quantity": 12, "version": 2},
            {"id": 3, "item_id": 2, "barcode": "3870010", "quantity": 1, "version": 1},
            {"id": 4, "item_id": 2, "barcode": "3870024", "quantity": 24, "version": 1}
        ])"), true);
        QCOMPARE(model->commitErrors, 0);
        // The lookup follows the merge: the code of the deleted row 1 now gives 0, the answer for
        // an unknown barcode, and the code added with row 4 is found at once.
        QCOMPARE(model->findItemId("3870001"), 0);
        QCOMPARE(model->findItemId("3870024"), 2);
        // Row 2 took the newer version with quantity 12 instead of 6, row 3 came with an equal
        // version and is unchanged, and row 1 is deleted from the table too.
        QCOMPARE(db.cli(QString("SELECT id, item_id, barcode, %1, version FROM item_barcode ORDER BY id")
                            .arg(db.whole("quantity"))),
                 (QStringList{"2|1|3870006|12|2", "3|2|3870010|1|1", "4|2|3870024|24|1"}));
        // Without replace the rows missing from the array stay.
        model->update(jsonArray(R"([{"id": 5, "item_id": 1, "barcode": "3870005", "quantity": 1}])"), false);
        // The new entry has no version and is still accepted.
        QCOMPARE(ids(model), (QList<int>{2, 3, 4, 5}));
    }

    void groupsAndLinks_data() { DbFixture::addEngineRows(); }
    void groupsAndLinks()
    {
        MASTER_FIXTURE(db);
        // The rows are chosen so that the models split them up: items of type 0 are collections,
        // and links of the layer "collection" lead either to another collection or to an ordinary
        // item. Row 3 repeats the pair of row 2 with another weight, row 4 spells its layer with a
        // capital C, and row 5 belongs to another layer.
        QVERIFY(db.exec("INSERT INTO item (id, type_id, name) VALUES (-1, 0, 'Pića'), (-2, 0, 'Sokovi'), "
                        "(3, 1, 'Sok'), (4, 1, 'Voda'), (6, 0, 'Hrana');"
                        "INSERT INTO item_graph (id, layer, parent_id, child_id, weight, version) VALUES "
                        "(-20, 'collection', -1, -2, 0, 1), (-31, 'collection', -2, 3, 1, 1), "
                        "(1, 'collection', NULL, -1, 0, 1), (2, 'collection', -1, 4, 1, 1), "
                        "(3, 'collection', -1, 4, 0.5, 1), (4, 'Collection', -1, 3, 1, 1), "
                        "(5, 'bundle', 3, 4, 2, 1)"));
        QCOMPARE(ids(CollectionModel::instance()), (QList<int>{-2, -1, 6}));
        // This model is a local object and not the shared instance, so it has to be loaded by
        // hand.
        CollectionGraphModel graph;
        graph.load();
        // Only links whose child is a collection are held: -20 leads to -2, and 1 leads to -1. Row
        // 1 has no parent, which makes -1 a top collection and does not exclude the link.
        QCOMPARE(ids(&graph), (QList<int>{-20, 1}));
        // These are the links whose child is an ordinary item. Rows 3 and 4 are not held, and that
        // matters for the replace further down.
        QCOMPARE(ids(CollectionItemModel::instance()), (QList<int>{-31, 2}));
        // The item graph leaves the migrated rows (ids below 1) out.
        QCOMPARE(ids(ItemGraphModel::instance()), (QList<int>{1, 2, 3, 4, 5}));

        // Collections are merged before the links, so that collection 7 is in the item table by
        // the time links 6 and 2 name it. Collection 6 is not in the array and is deleted.
        CollectionModel::instance()->update(jsonArray(R"([
            {"id": -1, "type_id": 0, "name": "Pića i sokovi", "version": 2},
            {"id": -2, "type_id": 0, "name": "Sokovi", "version": 1},
            {"id": 7, "type_id": 0, "name": "Slatkiši", "version": 1}
        ])"), true);
        graph.update(jsonArray(R"([{"id": 1, "layer": "collection", "child_id": -1, "weight": 0, "version": 1},
                                   {"id": 6, "layer": "collection", "parent_id": -1, "child_id": 7, "weight": 0}])"),
                     true);
        // Link 2 moves from collection -1 to 7 under its newer version, and link -31 is dropped by
        // the replace.
        CollectionItemModel::instance()->update(
            jsonArray(R"([{"id": 2, "layer": "collection", "parent_id": 7, "child_id": 4, "weight": 1, "version": 2}])"),
            true);
        ItemGraphModel::instance()->loadJson(
            jsonArray(R"([{"id": 5, "layer": "bundle", "parent_id": 3, "child_id": 4, "weight": 3, "version": 2,
                           "name": "discount=10%"}])"),
            false);
        QCOMPARE(db.cli("SELECT id, name FROM item WHERE type_id = 0 ORDER BY id"),
                 (QStringList{"-2|Sokovi", "-1|Pića i sokovi", "7|Slatkiši"}));
        // Rows 3 and 4 survive the replace of the collection links because that model did not hold
        // them, and the item graph was merged without replace. Weights are scaled by ten, so 0.5
        // reads as 5 and 3 as 30.
        QCOMPARE(db.cli(QString("SELECT id, layer, parent_id, child_id, %1, name FROM item_graph ORDER BY id")
                            .arg(db.whole("weight * 10"))),
                 (QStringList{"1|collection|NULL|-1|0|NULL", "2|collection|7|4|10|NULL",
                              "3|collection|-1|4|5|NULL", "4|Collection|-1|3|10|NULL",
                              "5|bundle|3|4|30|discount=10%", "6|collection|-1|7|0|NULL"}));
    }

    void taxes_data() { DbFixture::addEngineRows(); }
    void taxes()
    {
        MASTER_FIXTURE(db);
        QVERIFY(db.exec("INSERT INTO tax (id, name, percent, tax_group, version) VALUES "
                        "(1, 'PDV 21', 21, 0, 1), (2, 'PDV 7', 7, 1, 1), (3, 'Oslobođeno', 0, 2, 1)"));
        TaxModel *model = TaxModel::instance();
        // The map leads from tax_group to percent, not from the id: tax 1 is found under group 0.
        QCOMPARE(model->fiscalMap, (QMap<int, double>{{0, 21.0}, {1, 7.0}, {2, 0.0}}));
        // A row without its group keeps the held one; the map follows only
        // when asked.
        model->update(jsonArray(R"([{"id": 1, "name": "PDV 21", "percent": 21, "version": 1},
                                     {"id": 2, "name": "PDV 7", "percent": 8, "version": 2},
                                     {"id": 4, "name": "PDV 15", "percent": 15, "tax_group": 3, "version": 1}])"),
                      true);
        QCOMPARE(model->commitErrors, 0);
        // The row already has 8 percent, but the map still gives the 7 it was built with.
        QCOMPARE(model->fiscalMap.value(1), 7.0);
        QVERIFY(model->generateFiscalMap());
        // Rebuilding takes in all three changes at once: group 1 goes from 7 to 8, group 2
        // disappears with the deleted tax 3, and group 3 arrives with tax 4.
        QCOMPARE(model->fiscalMap, (QMap<int, double>{{0, 21.0}, {1, 8.0}, {3, 15.0}}));
        QCOMPARE(db.cli(QString("SELECT id, name, %1, tax_group, version FROM tax ORDER BY id").arg(db.whole("percent"))),
                 (QStringList{"1|PDV 21|21|0|1", "2|PDV 7|8|1|2", "4|PDV 15|15|3|1"}));
    }

    void exemptionsAndIdentityTypes_data() { DbFixture::addEngineRows(); }
    void exemptionsAndIdentityTypes()
    {
        MASTER_FIXTURE(db);
        QVERIFY(db.exec("INSERT INTO tax_exempt (id, code, name) VALUES (1, 'VAT-EX-1', 'Izvoz'), (2, NULL, 'Ostalo');"
                        "INSERT INTO identity_type (id, code, name, description, version) VALUES "
                        "(1, '10', 'JMBG', 'Jedinstveni broj', 1), (2, '20', 'Pasoš', NULL, 1)"));
        QCOMPARE(ids(TaxExemptModel::instance()), (QList<int>{1, 2}));
        QCOMPARE(ids(IdentityTypeModel::instance()), (QList<int>{1, 2}));
        // These entries carry no version, and both have id 2. The second one decides, so the code
        // ends as VAT-EX-3, while row 1 is deleted by the replace.
        TaxExemptModel::instance()->update(jsonArray(R"([{"id": 2, "code": "VAT-EX-2", "name": "Ostalo"},
                                                          {"id": 2, "code": "VAT-EX-3", "name": "Ostalo"}])"),
                                           true);
        // Merged without replace, so type 1 stays although the array does not name it. Type 3
        // comes without a description and is stored with NULL, not with an empty text.
        IdentityTypeModel::instance()->loadJson(
            jsonArray(R"([{"id": 2, "code": "20", "name": "Pasoš", "version": 2, "description": "Putna isprava"},
                          {"id": 3, "code": "30", "name": "Lična karta", "version": 1}])"),
            false);
        QCOMPARE(db.cli("SELECT id, code, name FROM tax_exempt ORDER BY id"), QStringList{"2|VAT-EX-3|Ostalo"});
        QCOMPARE(db.cli("SELECT id, code, name, description, version FROM identity_type ORDER BY id"),
                 (QStringList{"1|10|JMBG|Jedinstveni broj|1", "2|20|Pasoš|Putna isprava|2", "3|30|Lična karta|NULL|1"}));
    }

    void filesAndImages_data() { DbFixture::addEngineRows(); }
    void filesAndImages()
    {
        MASTER_FIXTURE(db);
        // The file written by save() further down is looked for under this directory, so it has to
        // be set up before the models are used.
        TempWorkDir work;
        QVERIFY(db.exec("INSERT INTO item (id, name) VALUES (1, 'Kafa');"
                        "INSERT INTO file (id, name, mime, size, data, path, version) VALUES "
                        "(1, 'kafa.png', 'image/png', 3, 'abc', 'data/img/kafa.png', 1);"
                        "INSERT INTO item_image (id, item_id, file_id, sort, version) VALUES (1, 1, 1, 1, 1)"));
        FileModel *files = FileModel::instance();
        auto *file = static_cast<File *>(files->rowsById.value(1));
        QVERIFY(file);
        QCOMPARE(file->data(), QByteArray("abc"));
        // The stored path is not the one handed out: "data/img/kafa.png" becomes
        // "data/files/img/kafa.png", with "files" put in after "data".
        QCOMPARE(static_cast<Item *>(ItemModel::instance()->rowsById.value(1))->imagePath(),
                 QStringLiteral("data/files/img/kafa.png"));

        // New content arrives for the row: written to disk, then the row.
        const QByteArray content = QByteArray(70000, 'x') + QByteArray("\0\1\2", 3);
        // The content is 70003 bytes long, more than the 65535 a plain MySQL BLOB can hold. Its
        // last three bytes start with a NUL, so code that treats it as a C string would cut it
        // short.
        file->setData(content);
        file->setSize(content.size());
        file->setUpdated(2);
        QVERIFY2(file->save(), qPrintable(file->lastError()));
        QFile written(work.filePath("data/files/img/kafa.png"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), content);
        // SQLite's length() stops at the first NUL in a text value, so 70003 also shows that the
        // content was bound as binary data.
        QCOMPARE(db.cli("SELECT id, size, length(data), updated FROM file"), QStringList{"1|70003|70003|2"});

        // Files are merged before the images, because the new image 2 refers to file 2 of this
        // array.
        files->loadJson(jsonArray(R"([{"id": 1, "name": "kafa.png", "path": "data/img/kafa.png", "size": 70003,
                                       "version": 2},
                                      {"id": 2, "name": "caj.png", "path": "data/img/caj.png", "size": 0,
                                       "version": 1}])"),
                        true);
        ItemImageModel::instance()->loadJson(
            jsonArray(R"([{"id": 1, "item_id": 1, "file_id": 1, "sort": 1, "version": 1},
                          {"id": 2, "item_id": 1, "file_id": 2, "sort": 5, "version": 1}])"),
            true);
        // The item's picture follows the merge without a reload of the item. Image 2 has the
        // higher sort, 5 against 1, and now supplies the path.
        QCOMPARE(static_cast<Item *>(ItemModel::instance()->rowsById.value(1))->imagePath(),
                 QStringLiteral("data/files/img/caj.png"));
        QCOMPARE(db.cli("SELECT id, name, size, version FROM file ORDER BY id"),
                 (QStringList{"1|kafa.png|70003|2", "2|caj.png|0|1"}));
        QCOMPARE(db.cli("SELECT id, item_id, file_id, sort FROM item_image ORDER BY id"),
                 (QStringList{"1|1|1|1", "2|1|2|5"}));
    }

    void subjects_data() { DbFixture::addEngineRows(); }
    void subjects()
    {
        MASTER_FIXTURE(db);
        QVERIFY(db.exec("INSERT INTO identity_type (id, code, name) VALUES (1, '10', 'JMBG');"
                        "INSERT INTO subject (id, name, code, identity_type_id, version) VALUES "
                        "(3, 'Alfa', 'A1', 1, 1), (1, 'Zeta', 'Z1', NULL, 1), (2, 'Beta', 'B1', NULL, 1), "
                        "(-358, 'Magacin', 'M0', NULL, 1);"
                        "INSERT INTO subject_graph (id, layer, parent_id, child_id, weight) VALUES "
                        "(1, 'group', 2, 1, 0), (2, 'group', 3, 2, 0), (3, 'store', -358, 1, 0)"));
        SubjectModel *model = SubjectModel::instance();
        // Read in name order, held in id order.
        QCOMPARE(ids(model), (QList<int>{-358, 1, 2, 3}));
        const auto *alfa = static_cast<Subject *>(model->rowsById.value(3));
        // The row stores identity_type_id 1, while the JSON carries the code of that type, "10".
        QCOMPARE(alfa->toJson().value("identity_type_code").toString(), QStringLiteral("10"));
        QCOMPARE(alfa->status(), Subject::activeStatus); // the schema's default
        // Link 1 leads from subject 1 up to 2, and link 2 from there up to 3. The link from -358
        // belongs to the layer "store" and is not followed when "group" is asked for.
        QCOMPARE(Subject::ancestors(static_cast<Subject *>(model->rowsById.value(1)), "group", 5).keys(),
                 (QList<int>{2, 3}));

        QVERIFY(model->setData(model->index(1, 1), "Beta d.o.o."));
        model->loadJson(jsonArray(R"([{"id": 1, "name": "Zeta", "code": "Z1", "version": 2, "vat": "123"},
                                      {"id": 2, "name": "Beta d.o.o.", "code": "B1", "version": 1},
                                      {"id": 4, "name": "Gama", "code": "G1", "version": 1,
                                       "identity_type_code": "10"}])"),
                        true);
        // Subjects that have to stay because relations name them do not count as commit errors.
        QCOMPARE(model->commitErrors, 0);
        // Subject 1 has the newer version and its vat number. Subject 4 came without a status and
        // gets "aktivan", like the rows inserted by SQL.
        QCOMPARE(db.cli("SELECT id, name, code, vat, version, status FROM subject ORDER BY id"),
                 (QStringList{"-358|Magacin|M0|NULL|1|aktivan", "1|Zeta|Z1|123|2|aktivan",
                              "2|Beta d.o.o.|B1|NULL|1|aktivan", "3|Alfa|A1|NULL|1|aktivan",
                              "4|Gama|G1|NULL|1|aktivan"}));
        // Alfa and the store (a negative id) are left out of the list but
        // stored relations still name them: they stay, and so do the
        // relations, on both engines.
        QCOMPARE(db.cli("SELECT id FROM subject_graph ORDER BY id"), (QStringList{"1", "2", "3"}));
    }

    void discounts_data() { DbFixture::addEngineRows(); }
    void discounts()
    {
        MASTER_FIXTURE(db);
        QVERIFY(db.exec("INSERT INTO discount (id, name, type, edit, percent, amount, valid_from, version) VALUES "
                        "(1, 'Vikend', 'O', 1, 10, 0, '2026-01-01', 1), (2, 'Otvoreni', 'O', 1, 0, 0, NULL, 1)"));
        DiscountModel *model = DiscountModel::instance();
        QCOMPARE(ids(model), (QList<int>{1, 2}));
        QCOMPARE(static_cast<Discount *>(model->rowsById.value(1))->validFrom(), QDate(2026, 1, 1));
        // Discount 2 is not in the array and goes with the replace. Discount 3 names item 7, which
        // this test does not insert, and is still expected to be stored.
        model->update(jsonArray(R"([{"id": 1, "name": "Vikend", "type": "O", "edit": 0, "percent": 15,
                                     "amount": 0, "valid_from": "2026-01-01", "valid_until": "2026-12-31",
                                     "version": 2},
                                    {"id": 3, "name": "Vaučer", "type": "O", "edit": 1, "percent": 0, "amount": 5,
                                     "reference": "V-1", "item_id": 7, "version": 1}])"),
                      true);
        QCOMPARE(model->commitErrors, 0);
        // Fields that the array leaves out, such as the reference of discount 1 or the end date of
        // discount 3, read back as NULL.
        QCOMPARE(db.cli(QString("SELECT id, name, edit, %1, %2, valid_until, reference, item_id FROM discount ORDER BY id")
                            .arg(db.whole("percent"), db.whole("amount"))),
                 (QStringList{"1|Vikend|0|15|0|2026-12-31|NULL|NULL", "3|Vaučer|1|0|5|NULL|V-1|7"}));
    }

    void fiscalAndContact_data() { DbFixture::addEngineRows(); }
    void fiscalAndContact()
    {
        MASTER_FIXTURE(db);
        // The fiscal row takes its document's id (and needs the document).
        QVERIFY(db.exec("INSERT INTO document (id, issue_date) VALUES (42, '2026-03-01 10:00:00')"));
        // The id is set before the insert and must come back unchanged, so dbInsert() may not
        // replace it with a generated one.
        Fiscal fiscal;
        fiscal.setId(42);
        fiscal.setDocumentId(42);
        fiscal.setSignature("ABCDEF0123");
        // The same null string ends differently in the two columns: code is stored as NULL,
        // company as an empty text. The read below expects "NULL||" for the pair.
        fiscal.setCode(QString());
        fiscal.setCompany(QString());
        fiscal.setAmount(12.5);
        // The 750 milliseconds are there to be dropped: the stored time is 10:15:30 and is not
        // rounded up to 31.
        fiscal.setIssueDate(QDateTime(QDate(2026, 3, 1), QTime(10, 15, 30, 750)));
        fiscal.setCorrective(true);
        QVERIFY2(fiscal.dbInsert(), qPrintable(fiscal.lastError()));
        QCOMPARE(fiscal.id(), 42);
        QCOMPARE(fiscal.toJson().value("corrective").toBool(), true);
        // The url is set only after the insert, so its presence in the table proves that
        // dbUpdate() wrote it.
        fiscal.setUrl("https://example.invalid/v?iic=ABCDEF0123");
        QVERIFY2(fiscal.dbUpdate(), qPrintable(fiscal.lastError()));
        QCOMPARE(db.cli(QString("SELECT id, document_id, signature, code, company, %1, url FROM fiscal")
                            .arg(db.whole("amount * 10"))),
                 QStringList{"42|42|ABCDEF0123|NULL||125|https://example.invalid/v?iic=ABCDEF0123"});
        // Whole seconds: MariaDB's own form, or the ISO text the program
        // writes to SQLite.
        QCOMPARE(db.cli("SELECT issue_date FROM fiscal"),
                 QStringList{db.stored(QDateTime(QDate(2026, 3, 1), QTime(10, 15, 30)))});

        // The blanks around the name are trimmed by name() when it is read; the table keeps the
        // text as it was given.
        Contact contact;
        contact.setValue("name", "  Ana Anić ");
        contact.setValue("identity_number", "0101990123456");
        contact.setValue("city_id", 5);
        QVERIFY2(contact.dbSave(), qPrintable(contact.lastError()));
        QCOMPARE(contact.name(), QStringLiteral("Ana Anić"));
        QCOMPARE(db.cli("SELECT name, identity_number, city_id FROM contact"),
                 QStringList{"  Ana Anić |0101990123456|5"});
    }

    void reports_data() { DbFixture::addEngineRows(); }
    void reports()
    {
        MASTER_FIXTURE(db);
        // No ids are given, so the engines number the rows themselves, and the check for 1 and 2
        // relies on a table whose counter is at its start.
        QVERIFY(db.exec("INSERT INTO report (type, code, name, path) VALUES "
                        "('lime', 'invoice', 'Račun/otpremnica', '/data/report/invoice.lrxml'), "
                        "('lime', 'return', 'Povrat robe', '/data/report/return.lrxml')"));
        ReportModel *model = ReportModel::instance();
        QCOMPARE(ids(model), (QList<int>{1, 2}));
        QCOMPARE(static_cast<Report *>(model->rowsById.value(2))->path(), QStringLiteral("/data/report/return.lrxml"));
        QVERIFY(!model->data(model->index(0, 0)).isValid());
    }
};

// This main supplies the application object whose events fiscalIdsAcrossThreads() handles while it
// waits for its threads.
QTEST_MAIN(TestStorage)
#include "tst_storage.moc"
