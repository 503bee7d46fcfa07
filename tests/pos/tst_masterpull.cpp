// Master data pulled from the central-server stand-in into empty
// databases of both engines, checked with each engine's own client.
#include "CardModel.h"
#include "CentralServer.h"
#include "CollectionGraphModel.h"
#include "ItemModel.h"
#include "MasterFixture.h"
#include "ResponseTables.h"
#include "Sync.h"
#include "User.h"
#include "UserModel.h"

#include <QtTest>

class TestMasterPull : public QObject
{
    Q_OBJECT

    static QJsonObject clone(const QString &url)
    {
        Sync *sync = Sync::instance();
        sync->setUrl(url);
        sync->setLastError(QString());
        QJsonObject o = sync->jsonObjectInit();
        o.insert("command", "clone");
        return sync->request(o);
    }

private slots:
    void init()
    {
        User *u = User::current();
        u->clearValues();
        u->setId(5);
        u->setUsername("pera");
        u->setPassword("tajna");
    }

    void cloneIntoEmptyDatabase_data() { DbFixture::addEngineRows(); }

    void cloneIntoEmptyDatabase()
    {
        MASTER_FIXTURE(db);
        // The user model lives for the process: it reads this database now.
        UserModel::instance()->load();
        CentralServer server;
        const QJsonObject reply = clone(server.url());
        QVERIFY2(Sync::instance()->lastError().isEmpty(), qPrintable(Sync::instance()->lastError()));
        CollectionGraphModel groups;
        ResponseTables tables(&groups);
        QCOMPARE(tables.apply(reply, "clone"), 0);

        QCOMPARE(db.cli("SELECT id, name FROM item ORDER BY id"), (QStringList{"101|Hljeb", "102|Mlijeko"}));
        QCOMPARE(db.cli("SELECT barcode FROM item_barcode"), QStringList{"3890001000011"});
        QCOMPARE(db.cli("SELECT id, layer FROM subject_graph"), QStringList{"1|group"});
        QCOMPARE(db.cli("SELECT code, subject_id FROM card"), QStringList{"0001|2"});
        QCOMPARE(db.cli("SELECT username FROM user ORDER BY id"), (QStringList{"pera", "mika"}));
        QCOMPARE(ItemModel::instance()->rowCount(), 2);
        QVERIFY(CardModel::instance()->findCard("0001", "barcode"));

        // A pull of the same tables only adds and updates; a clone replaces
        // (the stock, a store's under its negative subject id, comes only
        // with a clone).
        QJsonObject smaller;
        smaller.insert("item", jsonArray(R"([{"id": 101, "name": "Hljeb bijeli", "code": "H1", "type_id": 1}])"));
        smaller.insert("card", QJsonArray());
        smaller.insert("item_stock", jsonArray(R"([{"id": 5, "subject_id": -358, "item_id": 101, "quantity": 3}])"));
        QVERIFY(db.exec("INSERT INTO subject (id, name, type) VALUES (-358, 'Magacin', 'store')"));
        QCOMPARE(tables.apply(smaller, "pull"), 0);
        QCOMPARE(db.cli("SELECT id, name FROM item ORDER BY id"), (QStringList{"101|Hljeb bijeli", "102|Mlijeko"}));
        QCOMPARE(db.cli("SELECT COUNT(*) FROM card"), QStringList{"1"});
        QCOMPARE(tables.apply(smaller, "clone"), 0);
        QCOMPARE(db.cli("SELECT id, subject_id, item_id FROM item_stock"), QStringList{"5|-358|101"});
        QCOMPARE(db.cli("SELECT id FROM item"), QStringList{"101"});
        QCOMPARE(db.cli("SELECT COUNT(*) FROM card"), QStringList{"0"});
    }

    void failedRowsAreCounted_data() { DbFixture::addEngineRows(); }

    void failedRowsAreCounted()
    {
        MASTER_FIXTURE(db);
        CollectionGraphModel groups;
        ResponseTables tables(&groups);
        // Two items under one unique code: one of them cannot be written.
        QJsonObject reply;
        reply.insert("item", jsonArray(R"([{"id": 1, "name": "a", "code": "X", "type_id": 1},
                                           {"id": 2, "name": "b", "code": "X", "type_id": 1}])"));
        QCOMPARE(tables.apply(reply, "pull"), 1);
        // Failed discount rows are shown by their job but not counted.
        QJsonObject discounts;
        discounts.insert("discount", jsonArray(R"([{"id": 1, "name": null}])"));
        QCOMPARE(tables.apply(discounts, "pull"), 0);
    }
};

QTEST_MAIN(TestMasterPull)
#include "tst_masterpull.moc"
