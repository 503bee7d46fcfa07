// The built-in schema upgrade: which steps run, what a failing step or one
// that meets a held table leaves behind, and the move of the older
// configuration text.
#include "Baza.h"
#include "LegacyConfigMove.h"
#include "LogCapture.h"
#include "ObjectModel.h"
#include "SchemaUpgrade.h"
#include "ScreenNotices.h"
#include "SecondSession.h"
#include "TestEnv.h"
#include "Updater.h"
#include "UpdaterFixture.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

namespace {

SchemaStep step(const char *version, const char *sql)
{
    return SchemaStep{QString::fromLatin1(version), SchemaStep::None, QString::fromLatin1(sql)};
}

// What the start says on the screen of the upgrade; empty when nothing.
QString upgradeNotice()
{
    const QList<QPair<QString, QString>> standing = ScreenNotices::standing();
    for (const auto &n : standing) {
        if (n.first == QStringLiteral("Ažuriranje baze"))
            return n.second;
    }
    return QString();
}

// The built-in step of a version.
SchemaStep builtIn(const QString &version)
{
    for (const SchemaStep &s : SchemaStep::chain()) {
        if (s.version == version)
            return s;
    }
    return SchemaStep{};
}

} // namespace

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void chainShape()
    {
        const QList<SchemaStep> &chain = SchemaStep::chain();
        QCOMPARE(chain.size(), 102);
        for (int i = 1; i < chain.size(); ++i)
            QVERIFY2(chain.at(i - 1).version < chain.at(i).version, qPrintable(chain.at(i).version));
        QCOMPARE(chain.last().version, QString(Updater::latestDbVersion));
    }

    void upToDateDoesNothing_data() { DbFixture::addEngineRows(); }
    void upToDateDoesNothing()
    {
        ENGINE_FIXTURE(db);
        LogCapture log;
        Updater updater;
        QVERIFY(log.contains(QtDebugMsg, "Verzija baze azurna"));
        QVERIFY(!log.contains("Known tables"));
        QCOMPARE(UpdaterFixture::versions(db), QStringList{Updater::latestDbVersion});
    }

    void newerDatabaseRefreshesOnly()
    {
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(UpdaterFixture::setVersions({"20220922001357", "20230505000000"}));
        LogCapture log;
        Updater updater;
        QVERIFY(log.contains(QtInfoMsg, "Baza ažurirana na verziju  \"20230505000000\""));
        QVERIFY(log.contains("Known tables"));
        QCOMPARE(UpdaterFixture::versions(db).size(), 2);
    }

    // A failing statement inside a step. On SQLite the step is one
    // transaction: it stops, is taken back and not recorded, the chain
    // ends there and the next start takes up from it. On MariaDB the step
    // goes on past the failure and is recorded, and so are the steps after
    // it; the start says what failed.
    void failingStatementInAStep_data() { DbFixture::addEngineRows(); }
    void failingStatementInAStep()
    {
        ENGINE_FIXTURE(db);
        Updater updater;
        QVERIFY(UpdaterFixture::setVersions({"20230101000000"}));
        updater.loadMigrations();
        const QList<SchemaStep> steps = {
            step("20200101000000", "CREATE TABLE too_old (id INT)"),
            step("20230201000000", "CREATE TABLE s_one (id INT)"),
            step("20230202000000", "CREATE TABLE s_two (id INT);INSERT INTO s_missing VALUES (1);INSERT INTO s_two VALUES (2)"),
            step("20230203000000", "CREATE TABLE s_three (id INT)"),
        };
        LogCapture log;
        log.setQuiet(true);
        const bool sqlite = db.engine() == DbFixture::Sqlite;
        QCOMPARE(SchemaUpgrade(&updater, steps).run(), !sqlite);
        QVERIFY(log.contains(QtCriticalMsg, "Error executing query "));
        // The step older than the database never runs.
        QCOMPARE(db.clientRows("SELECT COUNT(*) FROM migration WHERE version = '20200101000000'"), QStringList{"0"});
        QVERIFY(!UpdaterFixture::exec({"SELECT * FROM too_old"}));
        // The start says it on the screen, not only in the log.
        if (!sqlite) {
            QVERIFY2(upgradeNotice().contains("korak 20230202000000 primijenjen uz greške")
                         && upgradeNotice().contains("s_missing"),
                     qPrintable(upgradeNotice()));
            QVERIFY(log.contains(QtCriticalMsg, "20230202000000 primijenjena uz greske"));
            QVERIFY(log.contains(QtInfoMsg, "Baza ažurirana na verziju "));
            QCOMPARE(UpdaterFixture::versions(db),
                     (QStringList{"20230101000000", "20230201000000", "20230202000000", "20230203000000"}));
            QCOMPARE(db.clientRows("SELECT id FROM s_two"), QStringList{"2"});
            QVERIFY(UpdaterFixture::exec({"SELECT * FROM s_three"}));
            return;
        }
        QVERIFY(log.contains(QtCriticalMsg, "Greska zuriranja baze"));
        QVERIFY(log.contains(QtCriticalMsg, "Korak azuriranja baze nije uspio"));
        QVERIFY(log.contains("20230202000000"));
        QVERIFY(log.contains("s_missing"));
        QVERIFY2(upgradeNotice().contains("korak 20230202000000 nije primijenjen")
                     && upgradeNotice().contains("s_missing"),
                 qPrintable(upgradeNotice()));
        QCOMPARE(UpdaterFixture::versions(db), (QStringList{"20230101000000", "20230201000000"}));
        QCOMPARE(updater.dbVersion(), QString("20230201000000"));
        // Nothing of the failed step stays, and the one after it never ran.
        QVERIFY(!UpdaterFixture::exec({"SELECT * FROM s_two"}));
        QVERIFY(!UpdaterFixture::exec({"SELECT * FROM s_three"}));

        // The next start takes up from the failed step.
        QVERIFY(UpdaterFixture::exec({"CREATE TABLE s_missing (id INT)"}));
        log.clear();
        QVERIFY(SchemaUpgrade(&updater, steps).run());
        QVERIFY(log.contains(QtInfoMsg, "Baza ažurirana na verziju "));
        QCOMPARE(updater.dbVersion(), QString("20230203000000"));
        QVERIFY2(upgradeNotice().isEmpty(), qPrintable(upgradeNotice()));
        QCOMPARE(db.clientRows("SELECT COUNT(*) FROM s_missing"), QStringList{"1"});
        QCOMPARE(db.clientRows("SELECT id FROM s_two"), QStringList{"2"});
    }

    // A step whose table another session holds (a till's open transaction
    // has read it) on MariaDB: the step's table change gives up after the
    // program's bound, not the server's day; nothing after it runs, the
    // step stays unrecorded, the start says why, and the next start
    // applies it.
    void heldTableLeavesTheStepForTheNextStart()
    {
        REQUIRE_MYSQL();
        const QString bound = Baza::dbLockWaitTimeout;
        Baza::dbLockWaitTimeout = QStringLiteral("1");
        const auto restore = qScopeGuard([&bound] { Baza::dbLockWaitTimeout = bound; });
        DbFixture db(DbFixture::Mysql);
        QVERIFY(db.isValid());
        QSqlQuery session(Baza::instance()->database());
        QVERIFY(session.exec("SELECT @@SESSION.lock_wait_timeout") && session.next());
        QCOMPARE(session.value(0).toInt(), 1);
        session.finish();
        QVERIFY(UpdaterFixture::exec({"CREATE TABLE s_held (id INT)"}));
        Updater updater;
        QVERIFY(UpdaterFixture::setVersions({"20230101000000"}));
        updater.loadMigrations();
        const QList<SchemaStep> steps = {
            step("20230201000000", "ALTER TABLE s_held ADD COLUMN late INT;CREATE TABLE s_after (id INT)"),
            step("20230202000000", "CREATE TABLE s_next (id INT)"),
        };

        // The other session lets go once the step has given up, or after
        // half a minute: a step that waits that long then goes through.
        QSemaphore holding;
        QSemaphore letGo;
        bool held = false;
        QThread *holder = QThread::create([&] {
            SecondSession other(db.name());
            held = other.exec("START TRANSACTION") && other.exec("SELECT COUNT(*) FROM s_held");
            holding.release();
            letGo.tryAcquire(1, 30000);
            other.exec("COMMIT");
        });
        holder->start();
        const auto join = qScopeGuard([&] {
            letGo.release();
            holder->wait(60000);
            delete holder;
        });
        QVERIFY(holding.tryAcquire(1, 60000));
        QVERIFY(held);
        {
            LogCapture log;
            log.setQuiet(true);
            QVERIFY(!SchemaUpgrade(&updater, steps).run());
            QVERIFY(log.contains(QtCriticalMsg, "Korak azuriranja baze nije uspio"));
        }
        letGo.release();
        QVERIFY(holder->wait(60000));
        QVERIFY2(upgradeNotice().contains("korak 20230201000000 nije primijenjen")
                     && upgradeNotice().contains("Lock wait timeout"),
                 qPrintable(upgradeNotice()));
        QVERIFY2(updater.lastError().contains("20230201000000"), qPrintable(updater.lastError()));
        QCOMPARE(UpdaterFixture::versions(db), QStringList{"20230101000000"});
        QCOMPARE(db.clientRows("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                               "AND TABLE_NAME IN ('s_after', 's_next')"),
                 QStringList{"0"});

        // The next start.
        QVERIFY(SchemaUpgrade(&updater, steps).run());
        QCOMPARE(UpdaterFixture::versions(db), (QStringList{"20230101000000", "20230201000000", "20230202000000"}));
        QVERIFY(UpdaterFixture::exec({"SELECT late FROM s_held", "SELECT * FROM s_after", "SELECT * FROM s_next"}));
        QVERIFY2(upgradeNotice().isEmpty(), qPrintable(upgradeNotice()));
    }

    void configItems_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("pair, empty part and call") << "url=http%3A%2F%2Fa;;start()" << QStringList{"url=http://a", "=start()"};
        QTest::newRow("encoded semicolon") << "names=a%3Bb" << QStringList{"names=a;b"};
        QTest::newRow("two equal signs") << "a=b=c" << QStringList{"=a=b=c"};
        QTest::newRow("nothing") << "" << QStringList{};
    }
    void configItems()
    {
        QFETCH(QString, config);
        QFETCH(QStringList, rows);
        QStringList got;
        for (const LegacyConfigMove::Item &item : LegacyConfigMove::items(config))
            got << item.name + "=" + item.value;
        QCOMPARE(got, rows);
    }

    void configMove_data() { DbFixture::addEngineRows(); }
    void configMove()
    {
        ENGINE_FIXTURE(db);
        QVERIFY(UpdaterFixture::exec({
            "ALTER TABLE object ADD COLUMN config TEXT",
            "INSERT INTO object (id, path, `group`, class, name, config) VALUES "
            "(1, '/updater', 'Gui', 'Updater', 'U', 'url=https%3A%2F%2Fx%2Fupdate.php;;update()'), "
            "(2, '/pos', 'S', 'PosSync', 'P', 'subjectId=-4')",
        }));
        legacyObjectConfig = true;
        QVERIFY(LegacyConfigMove("Update Manager").run());
        QVERIFY(!legacyObjectConfig);
        QCOMPARE(db.clientRows("SELECT object_id, name, value FROM object_property ORDER BY id"),
                 (QStringList{"1\turl\thttps://x/update.php", "1\t\tupdate()", "2\tsubjectId\t-4"}));
        // Copied settings leave the text, so a second move copies nothing twice.
        legacyObjectConfig = true;
        QVERIFY(LegacyConfigMove("Update Manager").run());
        QCOMPARE(db.clientRows("SELECT COUNT(*) FROM object_property"), QStringList{"3"});

        if (db.engine() != DbFixture::Mysql)
            return;
        // The whole step on MariaDB: the column goes, the setting is renamed,
        // the step is recorded.
        Updater updater;
        QVERIFY(UpdaterFixture::setVersions({"20181217154341"}));
        updater.loadMigrations();
        QVERIFY(SchemaUpgrade(&updater, {builtIn("20181228111643")}).run());
        QVERIFY(!Record::hasColumn("object", "config"));
        QCOMPARE(db.clientRows("SELECT name FROM object_property WHERE object_id = 2"), QStringList{"storeId"});
        QCOMPARE(updater.dbVersion(), QString("20181228111643"));
    }

    void configKeptUnlessAllCopied_data() { DbFixture::addEngineRows(); }
    void configKeptUnlessAllCopied()
    {
        ENGINE_FIXTURE(db);
        // A value the table cannot take (longer than its 250 characters).
        const QString tooLong = QString(300, 'x');
        QVERIFY(UpdaterFixture::exec({
            "ALTER TABLE object ADD COLUMN config TEXT",
            "INSERT INTO object (id, path, `group`, class, name, config) VALUES "
            "(1, '/a', 'G', 'Timer', 'A', 'interval=10'), (2, '/b', 'G', 'Timer', 'B', 'long=" + tooLong + "')",
        }));
        if (db.engine() == DbFixture::Sqlite) {
            // SQLite does not check lengths: a trigger stands in for the limit.
            QVERIFY(UpdaterFixture::exec({"CREATE TRIGGER value_limit BEFORE INSERT ON object_property "
                                          "WHEN length(NEW.value) > 250 BEGIN SELECT RAISE(ABORT, 'value too long'); END"}));
        }
        legacyObjectConfig = true;
        QVERIFY(!LegacyConfigMove("Update Manager").run());
        QVERIFY(legacyObjectConfig);
        QCOMPARE(db.clientRows("SELECT COUNT(*) FROM object_property"), QStringList{"0"});
        QCOMPARE(db.clientRows("SELECT config FROM object WHERE id = 1"), QStringList{"interval=10"});

        if (db.engine() != DbFixture::Mysql)
            return;
        // As a step: the column stays and the step is not recorded.
        Updater updater;
        QVERIFY(UpdaterFixture::setVersions({"20181217154341"}));
        updater.loadMigrations();
        QVERIFY(!SchemaUpgrade(&updater, {builtIn("20181228111643")}).run());
        QVERIFY(Record::hasColumn("object", "config"));
        QCOMPARE(updater.dbVersion(), QString("20181217154341"));
    }
};

QTEST_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
