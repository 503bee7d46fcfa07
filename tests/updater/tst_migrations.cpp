// The migration table and database patches, on SQLite and on MariaDB.
#include "FixedClock.h"
#include "LogCapture.h"
#include "Updater.h"
#include "UpdaterFixture.h"

#include <QtTest>

class TestMigrations : public QObject
{
    Q_OBJECT

private slots:
    void loadCountsUnstampedRows_data() { DbFixture::addEngineRows(); }
    void loadCountsUnstampedRows()
    {
        ENGINE_FIXTURE(db);
        Updater updater;
        QVERIFY(UpdaterFixture::exec({"INSERT INTO migration (version) VALUES ('20240101000000')"}));
        LogCapture log;
        QSignalSpy changed(&updater, &Updater::dbVersionChanged);
        updater.loadMigrations();
        // Schema seed and the new row: one signal per row, the newest so far.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().first().toString(), QString("20240101000000"));
        QVERIFY(log.contains(QtCriticalMsg, "Verzija nije primijenjena "));
        QVERIFY(updater.isApplied("20240101000000"));

        // An emptied map is loaded again before it answers.
        updater.resetDbVersion();
        QCOMPARE(updater.dbVersion(), QString("0"));
        QVERIFY(updater.isApplied(Updater::latestDbVersion));
    }

    void patches_data() { DbFixture::addEngineRows(); }
    void patches()
    {
        ENGINE_FIXTURE(db);
        FixedClock clock(QDateTime::fromSecsSinceEpoch(1700000000));
        Updater updater;
        LogCapture log;

        // Applied once, with its apply time in the engine's own unit.
        QVERIFY(updater.patchDatabase("20240101000000", "CREATE TABLE p_one (id INT);INSERT INTO p_one VALUES (1)"));
        const QString stamp = db.engine() == DbFixture::Sqlite ? "1700000000000" : "1700000000";
        QCOMPARE(db.clientRows("SELECT apply_time FROM migration WHERE version = '20240101000000'"), QStringList{stamp});
        QCOMPARE(updater.dbVersion(), QString("20240101000000"));

        // Already applied: nothing runs, yet it counts as success.
        QVERIFY(updater.patchDatabase("20240101000000", "INSERT INTO p_one VALUES (2)"));
        QVERIFY(log.contains(QtWarningMsg, "Verzina je vec primijenjena"));
        QCOMPARE(db.clientRows("SELECT COUNT(*) FROM p_one"), QStringList{"1"});

        // A failing statement. SQLite runs a patch as one transaction: it
        // stops there, takes the whole patch back, is not recorded and is
        // tried again next time. MariaDB commits each statement by itself:
        // the patch goes on past the failure, is recorded with the failure
        // logged and counted, and the next updates run none of it again.
        const QString failing = "INSERT INTO p_one VALUES (3);INSERT INTO p_two VALUES (1);INSERT INTO p_one VALUES (4)";
        if (db.engine() == DbFixture::Sqlite) {
            QVERIFY(!updater.patchDatabase("20240102000000", failing));
            QVERIFY(!updater.isApplied("20240102000000"));
            QVERIFY(!UpdaterFixture::versions(db).contains("20240102000000"));
            QCOMPARE(updater.lastPatch().outcome, SqlScriptRun::Stopped);
            QVERIFY(updater.lastError().contains("20240102000000"));
            QCOMPARE(db.clientRows("SELECT COUNT(*) FROM p_one"), QStringList{"1"});
            QVERIFY(UpdaterFixture::exec({"CREATE TABLE p_two (id INT)"}));
            QVERIFY(updater.patchDatabase("20240102000000", "INSERT INTO p_two VALUES (1)"));
            QVERIFY(updater.isApplied("20240102000000"));
        } else {
            log.clear();
            QVERIFY(updater.patchDatabase("20240102000000", failing));
            QVERIFY(UpdaterFixture::versions(db).contains("20240102000000"));
            QCOMPARE(updater.lastPatch().failed, 1);
            QVERIFY(updater.lastPatch().firstError.contains("p_two"));
            QVERIFY(updater.lastError().contains("20240102000000"));
            QCOMPARE(log.count(QtCriticalMsg, "Error executing query "), 1);
            for (int update = 0; update < 3; ++update) {
                Updater next;
                QVERIFY(next.patchDatabase("20240102000000", failing));
            }
            QCOMPARE(db.clientRows("SELECT id FROM p_one ORDER BY id"), (QStringList{"1", "3", "4"}));
            QVERIFY(UpdaterFixture::exec({"CREATE TABLE p_two (id INT)", "INSERT INTO p_two VALUES (1)"}));
        }

        // After forgetting the map the statements run again; the row that is
        // already there still counts as recorded.
        updater.resetDbVersion();
        QVERIFY(updater.patchDatabase("20240102000000", "INSERT INTO p_two VALUES (2)"));
        QCOMPARE(db.clientRows("SELECT COUNT(*) FROM p_two"), QStringList{"2"});
        updater.loadMigrations();

        // An older version recorded late: announced, but not the newest.
        QSignalSpy changed(&updater, &Updater::dbVersionChanged);
        updater.setDbVersion("20210101000000");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), QString("20210101000000"));
        QCOMPARE(updater.dbVersion(), QString("20240102000000"));
    }

    void versionTextIsBound_data() { DbFixture::addEngineRows(); }
    void versionTextIsBound()
    {
        ENGINE_FIXTURE(db);
        Updater updater;
        const QString hostile = "2023'); DELETE FROM migration; --";
        updater.setDbVersion(hostile);
        QVERIFY(UpdaterFixture::versions(db).contains(hostile));
        QVERIFY(UpdaterFixture::versions(db).contains(Updater::latestDbVersion));
    }

    void patchScripts_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("missing");
        QTest::newRow("sqlite: the empty script") << int(DbFixture::Sqlite) << "20200729153827" << false;
        QTest::newRow("sqlite: a version with no script for this driver") << int(DbFixture::Sqlite) << "20220613184354" << true;
        QTest::newRow("mysql: a version no driver has a script for") << int(DbFixture::Mysql) << "20200113095802" << true;
    }
    void patchScripts()
    {
        QFETCH(QString, version);
        QFETCH(bool, missing);
        ENGINE_FIXTURE(db);
        Updater updater;
        updater.resetDbVersion();
        LogCapture log;
        QVERIFY(updater.patchDatabase(version));
        QCOMPARE(log.contains(QtCriticalMsg, "Nije pronadjen update fajl "), missing);
        QVERIFY(UpdaterFixture::versions(db).contains(version));
    }

    // Stock rows kept without a key (MariaDB since the key was dropped,
    // SQLite always) may hold two rows of one id. The key comes with the
    // later row kept, the one the till's stock model has always shown, and
    // the upgrade does not stop on them.
    void stockKeyKeepsTheLaterRow_data() { DbFixture::addEngineRows(); }
    void stockKeyKeepsTheLaterRow()
    {
        ENGINE_FIXTURE(db);
        const bool sqlite = DbFixture::engineOfRow() == DbFixture::Sqlite;
        QVERIFY(UpdaterFixture::exec({
            sqlite ? "DROP INDEX item_stock__id" : "ALTER TABLE item_stock DROP PRIMARY KEY",
            "INSERT INTO subject (id, name) VALUES (1, 'Magacin')",
            "INSERT INTO item (id, name) VALUES (1, 'a')",
            "INSERT INTO item_stock (id, item_id, subject_id, quantity) VALUES (5, 1, 1, 1), (6, 1, 1, 9), (5, 1, 1, 2), "
            "(5, 1, 1, 3)",
            // A database from before the key: the patches from the key on
            // run again (the later ones can).
            QString("UPDATE migration SET version = '20220922001357', apply_time = 1 WHERE version = '%1'")
                .arg(Updater::latestDbVersion),
        }));
        LogCapture log;
        log.setQuiet(true);
        Updater updater;
        QVERIFY2(!log.contains(QtCriticalMsg, ""), qPrintable(log.dump()));
        QCOMPARE(updater.dbVersion(), QString(Updater::latestDbVersion));
        // One row per id, the later one: quantities 1 and 2 went.
        QCOMPARE(db.clientRows("SELECT id FROM item_stock WHERE quantity > 2.5 ORDER BY id"), (QStringList{"5", "6"}));
        QCOMPARE(db.clientRows("SELECT COUNT(*) FROM item_stock"), QStringList{"2"});
        QVERIFY(!UpdaterFixture::exec({"INSERT INTO item_stock (id, item_id, subject_id, quantity) VALUES (6, 1, 1, 1)"}));
    }

    void storeMoveHappensOnce_data() { DbFixture::addEngineRows(); }
    void storeMoveHappensOnce()
    {
        ENGINE_FIXTURE(db);
        QVERIFY(UpdaterFixture::exec({
            "INSERT INTO subject (id, name) VALUES (-1, 'Magacin')",
            "INSERT INTO item (id, name) VALUES (1, 'a'), (2, 'b'), (3, 'c')",
            "INSERT INTO item_stock (id, item_id, subject_id, quantity) VALUES (1, 1, -1, 1), (2, 2, -1, 1)",
            "INSERT INTO object (id, path, `group`, class, name) VALUES (8, '/pos-sync', 'S', 'PosSync', 'PosSync')",
            "INSERT INTO object_property (object_id, name, value) VALUES (8, 'storeId', '-1'), (8, 'other', '-1')",
        }));
        Updater updater;
        LogCapture log;
        updater.migrateStore(-1, 44);
        QVERIFY(log.contains("MigrateStore success  true"));
        QCOMPARE(db.clientRows("SELECT COUNT(*) FROM item_stock"), QStringList{"0"});
        QCOMPARE(db.clientRows("SELECT name, value FROM object_property ORDER BY id"), (QStringList{"storeId\t44", "other\t-1"}));
        QCOMPARE(db.clientRows("SELECT name FROM subject WHERE id = 44"), QStringList{"Magacin"});
        QVERIFY(UpdaterFixture::versions(db).contains(Updater::storeMoveVersion));
        // Moving into the reserved version leaves the newest one as it was.
        QCOMPARE(updater.dbVersion(), QString(Updater::latestDbVersion));

        // Once per database: a second move with other ids changes nothing.
        QVERIFY(UpdaterFixture::exec({"INSERT INTO item_stock (id, item_id, subject_id, quantity) VALUES (3, 3, 44, 1)"}));
        log.clear();
        updater.migrateStore(44, 45);
        QVERIFY(log.contains("MigrateStore success  true"));
        QCOMPARE(db.clientRows("SELECT COUNT(*) FROM item_stock"), QStringList{"1"});
        QCOMPARE(db.clientRows("SELECT COUNT(*) FROM subject WHERE id = 45"), QStringList{"0"});
    }
};

QTEST_MAIN(TestMigrations)
#include "tst_migrations.moc"
