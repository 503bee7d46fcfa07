// The patch scripts: a database of the layout the first patch script starts
// from (tests/updater/base, version 20190614055457), brought up by the
// updater's chain, ends at the layout of today's schema scripts and keeps its
// rows; every patch script can then run again without a failure or a change.
// An SQLite database made by the schema script of 20220307182848 goes
// through every step after it the same way.
#include "Baza.h"
#include "DbFixture.h"
#include "LogCapture.h"
#include "SchemaStep.h"
#include "ScreenNotices.h"
#include "Updater.h"
#include "UpdaterFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <ctime>

namespace {

const char baseVersion[] = "20190614055457";
// Where a database made by the SQLite schema script of 2022 starts.
const char sqliteSchemaVersion[] = "20220307182848";

// Tables and columns with what each engine tells of them: SQLite its declared
// type, NOT NULL, default and key; MariaDB its type, nullability, default,
// collation and auto-increment.
QString layoutQuery(DbFixture::Engine engine)
{
    if (engine == DbFixture::Sqlite)
        return QStringLiteral("SELECT m.name, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk FROM sqlite_master m "
                              "JOIN pragma_table_info(m.name) p WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%' ORDER BY 1, 2;");
    return QStringLiteral("SELECT table_name, column_name, column_type, is_nullable, column_default, collation_name, extra "
                          "FROM information_schema.columns WHERE table_schema = DATABASE() ORDER BY 1, 2;");
}

// The indexes of an SQLite database, by table.
const char sqliteIndexes[] = "SELECT tbl_name, name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%' ORDER BY 1, 2;";

QString driver(DbFixture::Engine engine)
{
    return engine == DbFixture::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QMYSQL");
}

// A database holding the older layout and a few rows, filled by the engine's
// own command line client, with Baza pointed at it.
QByteArray oldLayout(DbFixture::Engine engine)
{
    QFile file(TestEnv::sourceFile("tests/updater/base/" + driver(engine) + ".sql"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Rows of one side missing from the other, for a readable failure.
QString difference(const QStringList &got, const QStringList &expected)
{
    QStringList text;
    for (const QString &row : expected) {
        if (!got.contains(row))
            text << "missing: " + row;
    }
    for (const QString &row : got) {
        if (!expected.contains(row))
            text << "extra:   " + row;
    }
    return text.join('\n');
}

// Numbers through the program's own connection, so both engines compare alike.
QList<double> numbers(const QString &sql)
{
    QList<double> result;
    QSqlQuery query(Baza::instance()->database());
    if (!query.exec(sql))
        return result;
    while (query.next()) {
        for (int i = 0; i < query.record().count(); ++i)
            result << query.value(i).toDouble();
    }
    return result;
}

// The versions whose patch script the chain looked for and did not find.
QStringList missingScripts(const LogCapture &log)
{
    QStringList versions;
    const QRegularExpression path("/patch/(\\d{14})\\.sql");
    for (const LogCapture::Line &line : log.lines()) {
        if (line.type == QtCriticalMsg && line.text.contains("Nije pronadjen update fajl "))
            versions << path.match(line.text).captured(1);
    }
    return versions;
}

// What is wrong with an update that should have run the whole chain
// cleanly: empty when no statement failed and the database is at the
// latest version.
QString uncleanUpdate(const LogCapture &log, const Updater &updater)
{
    if (log.contains(QtCriticalMsg, "Error executing query"))
        return log.dump();
    if (!log.contains(QtInfoMsg, "Baza ažurirana na verziju "))
        return QStringLiteral("no \"Baza ažurirana na verziju\" line");
    if (updater.dbVersion() != QString(Updater::latestDbVersion))
        return QStringLiteral("at version %1, not %2").arg(updater.dbVersion(), QString(Updater::latestDbVersion));
    return QString();
}

// Counts of the rows the patches move, add or rebuild.
QStringList rowCounts(const DbFixture &db)
{
    return db.clientRows("SELECT (SELECT COUNT(*) FROM item), (SELECT COUNT(*) FROM item_graph), (SELECT COUNT(*) FROM item_barcode), "
                   "(SELECT COUNT(*) FROM object), (SELECT COUNT(*) FROM object_property), (SELECT COUNT(*) FROM document_type), "
                   "(SELECT COUNT(*) FROM payment_type), (SELECT COUNT(*) FROM access), (SELECT COUNT(*) FROM item_stock), "
                   "(SELECT COUNT(*) FROM document_item), (SELECT COUNT(*) FROM document_number);");
}

} // namespace

class TestPatches : public QObject
{
    Q_OBJECT

private slots:
    void chainEndsAtSchema_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QStringList>("withoutScript");
        const QStringList neither{"20200113095802", "20210923203541"};
        QTest::newRow("sqlite") << int(DbFixture::Sqlite)
                                << (neither + QStringList{"20200108014201", "20200304023415", "20200305165516", "20200310132517",
                                                          "20200316150018", "20220613184354", "20220922001357"});
        QTest::newRow("mysql") << int(DbFixture::Mysql) << neither;
    }
    void chainEndsAtSchema()
    {
        QFETCH(QStringList, withoutScript);
        const DbFixture::Engine engine = DbFixture::engineOfRow();
        if (engine == DbFixture::Mysql)
            REQUIRE_MYSQL();
        QStringList schema;
        {
            DbFixture fresh(engine);
            QVERIFY(fresh.isValid());
            schema = fresh.clientRows(layoutQuery(engine));
        }
        QVERIFY(schema.size() > 300);

        const QByteArray oldScript = oldLayout(engine);
        QVERIFY(!oldScript.isEmpty());
        DbFixture db(engine, oldScript);
        QVERIFY(db.isValid());
        QVERIFY(db.clientRows(layoutQuery(engine)) != schema);
        {
            LogCapture log;
            log.setQuiet(true);
            Updater updater;
            const QString unclean = uncleanUpdate(log, updater);
            QVERIFY2(unclean.isEmpty(), qPrintable(unclean));
            withoutScript.sort();
            QCOMPARE(missingScripts(log), withoutScript);
        }
        // Every step after the old version is recorded.
        QStringList expected{baseVersion};
        for (const SchemaStep &step : SchemaStep::chain()) {
            if (step.version > QLatin1String(baseVersion))
                expected << step.version;
        }
        QCOMPARE(db.clientRows("SELECT version FROM migration ORDER BY version;"), expected);

        const QStringList upgraded = db.clientRows(layoutQuery(engine));
        QVERIFY2(upgraded == schema, qPrintable(difference(upgraded, schema)));
        // Stock rows are found by their id: a key on both engines.
        QCOMPARE(db.clientRows(engine == DbFixture::Sqlite
                             ? "SELECT COUNT(*) FROM pragma_index_list('item_stock') WHERE name = 'item_stock__id' AND \"unique\" = 1;"
                             : "SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema = DATABASE() "
                               "AND table_name = 'item_stock' AND index_name = 'PRIMARY';"),
                 QStringList{"1"});

        // The rows came along: groups became items and graph edges, the
        // synchronisation address followed every rename, lines were
        // recomputed (the line without quantity too), rebuilt and renamed
        // tables kept their rows and ids.
        QCOMPARE(db.clientRows("SELECT id, type_id, name FROM item WHERE id < 0 ORDER BY id;"),
                 (QStringList{"-2\t0\tTopli napici", "-1\t0\tPice"}));
        QCOMPARE(db.clientRows("SELECT id, parent_id, child_id FROM item_graph WHERE layer = 'collection' AND weight > 0.5 ORDER BY id;"),
                 (QStringList{"-21\t-1\t2", "-11\t-2\t1"}));
        QCOMPARE(db.clientRows("SELECT id, parent_id, child_id FROM item_graph WHERE layer = 'collection' AND weight < 0.5;"),
                 QStringList{"-20\t-1\t-2"});
        QCOMPARE(db.clientRows("SELECT value FROM object_property WHERE object_id = 1;"),
                 QStringList{"https://pelkari.me/pelkari/esync.php"});
        const QList<double> lines = numbers("SELECT discount_percent, discount, total, tax_amount FROM document_item ORDER BY id");
        const QList<double> expectedLines{10, 2, 18, 18.0 * 21 / 121, 0, 0, 0, 0};
        QCOMPARE(lines.size(), expectedLines.size());
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(qAbs(lines.at(i) - expectedLines.at(i)) < 0.0001, qPrintable(QString::number(i)));
        QCOMPARE(db.clientRows("SELECT id, subject_id, checkpoint_id FROM access;"), QStringList{"1\t1\t3"});
        QCOMPARE(numbers("SELECT id, quantity FROM item_stock"), (QList<double>{7, 4}));
        QCOMPARE(db.clientRows("SELECT name, active, fiscal_id, remote_id, `change` FROM payment_type WHERE id = 6;"),
                 QStringList{"Vaučer\t0\t2\t5\t1"});
        QStringList laterTypes{"12\tSUMARNI RAČUN\tsummary"};
        if (engine == DbFixture::Mysql)
            laterTypes << "18\tNALOG ZA SERVIS\tservice";
        QCOMPARE(db.clientRows("SELECT id, name, type FROM document_type WHERE id > 7 ORDER BY id;"), laterTypes);
        QCOMPARE(db.clientRows("SELECT code FROM document_type WHERE id = 7;"), QStringList{"0"});
        QCOMPARE(db.clientRows("SELECT o.path, o.class, o.active, p.name, p.value FROM object o JOIN object_property p ON p.object_id = o.id "
                         "WHERE o.path LIKE '/display%' ORDER BY p.id;"),
                 (QStringList{"/display-port\tSerialPort\t0\taddress\tCOM3", "/display-port\tSerialPort\t0\tbaudRate\t9600",
                              "/display-port\tSerialPort\t0\t\topen()",
                              "/display\tFiscalDisplay\t0\t\tPort::setAgentCode(/display-port)"}));

        // A second start finds nothing to do.
        const QStringList counts = rowCounts(db);
        {
            LogCapture log;
            Updater again;
            QVERIFY(log.contains(QtDebugMsg, "Verzija baze azurna"));
            QVERIFY(!log.contains(QtCriticalMsg, ""));

            // Every patch script of the driver runs again cleanly, whatever
            // its first run left, and changes neither layout nor rows.
            log.clear();
            log.setQuiet(true);
            again.resetDbVersion();
            const QStringList scripts = QDir(":/sql/sql/" + driver(engine) + "/patch").entryList({"*.sql"}, QDir::Files, QDir::Name);
            QCOMPARE(scripts.size(), engine == DbFixture::Sqlite ? 43 : 49);
            for (const QString &script : scripts)
                QVERIFY2(again.patchDatabase(script.left(14)), qPrintable(script + "\n" + log.dump()));
            QVERIFY2(!log.contains(QtCriticalMsg, ""), qPrintable(log.dump()));
        }
        const QStringList rerun = db.clientRows(layoutQuery(engine));
        QVERIFY2(rerun == schema, qPrintable(difference(rerun, schema)));
        QCOMPARE(rowCounts(db), counts);
    }

    // An SQLite database made by the schema script that starts at
    // 20220307182848, met by every step after it: its file table has no
    // `version` or `updated` and requires content and time, its barcode,
    // subject and shift tables lack a column each, and the tables and
    // indexes of the later steps are not there. Each step goes through and
    // is recorded, the start says nothing on the screen, the tables end at
    // today's layout and the file row keeps its values.
    void sqliteFromSchemaScriptVersion()
    {
        QStringList schema;
        QStringList indexes;
        {
            DbFixture fresh(DbFixture::Sqlite);
            QVERIFY(fresh.isValid());
            schema = fresh.clientRows(layoutQuery(DbFixture::Sqlite));
            indexes = fresh.clientRows(sqliteIndexes);
        }
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(UpdaterFixture::exec({
            "DROP TABLE `file`",
            "CREATE TABLE `file` (`id` INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, `name` VARCHAR(255) NOT NULL, "
            "`mime` VARCHAR(100) DEFAULT NULL, `size` INT NOT NULL, `data` BLOB NOT NULL, `path` VARCHAR(255) NOT NULL, "
            "`modified` TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP)",
            "INSERT INTO `file` (`id`, `name`, `mime`, `size`, `data`, `path`, `modified`) "
            "VALUES (7, 'logo.png', 'image/png', 6, X'89504E4700FF', 'data/img/logo.png', '2022-06-01 10:00:00')",
            "ALTER TABLE `item_barcode` DROP COLUMN `package`",
            "ALTER TABLE `subject` DROP COLUMN `phone`",
            "ALTER TABLE `shift` DROP COLUMN `active_user_id`",
            "ALTER TABLE `document` DROP COLUMN `driver_id`",
            "ALTER TABLE `document` DROP COLUMN `vehicle_id`",
            "ALTER TABLE `document` DROP COLUMN `trailer_id`",
            "DROP TABLE `fiscal_pending`",
            "DROP TABLE `Portovi`",
            "DROP TABLE `PortoviVrste`",
            "DROP TABLE `PortoviMux`",
            "DROP INDEX `document__type_id_issue_date`",
            "DROP INDEX `document__issue_date`",
            "DROP INDEX `document__remote_id`",
            "DROP INDEX `access__access_time`",
            "DROP INDEX `access__subject_id_granted_id`",
            "DROP INDEX `item_stock__id`",
            "DROP INDEX `item_property__item_name`",
            "DROP INDEX `property__table_key`",
            "DROP INDEX `variable__name`",
        }));
        QVERIFY(UpdaterFixture::setVersions({sqliteSchemaVersion}));
        QVERIFY(db.clientRows(layoutQuery(DbFixture::Sqlite)) != schema);
        ScreenNotices::post(QStringLiteral("Ažuriranje baze"), QString());

        LogCapture log;
        log.setQuiet(true);
        Updater updater;
        const QString unclean = uncleanUpdate(log, updater);
        QVERIFY2(unclean.isEmpty(), qPrintable(unclean));
        for (const auto &notice : ScreenNotices::standing())
            QVERIFY2(notice.first != QStringLiteral("Ažuriranje baze"), qPrintable(notice.second));

        QStringList expected{sqliteSchemaVersion};
        for (const SchemaStep &step : SchemaStep::chain()) {
            if (step.version > QLatin1String(sqliteSchemaVersion))
                expected << step.version;
        }
        QCOMPARE(UpdaterFixture::versions(db), expected);

        const QStringList upgraded = db.clientRows(layoutQuery(DbFixture::Sqlite));
        QVERIFY2(upgraded == schema, qPrintable(difference(upgraded, schema)));
        const QStringList upgradedIndexes = db.clientRows(sqliteIndexes);
        QVERIFY2(upgradedIndexes == indexes, qPrintable(difference(upgradedIndexes, indexes)));

        // The time moves to its one stored form; everything else stays.
        const QString modified = QDateTime(QDate(2022, 6, 1), QTime(10, 0), Qt::LocalTime).toUTC().toString(Qt::ISODate);
        QCOMPARE(db.clientRows("SELECT id, name, mime, size, hex(data), path, modified, quote(version), quote(updated) FROM `file`;"),
                 QStringList{"7\tlogo.png\timage/png\t6\t89504E4700FF\tdata/img/logo.png\t" + modified + "\tNULL\tNULL"});
    }

    // A passage dated beyond TIMESTAMP's range (2038) on MariaDB: the step
    // that turns the column into TIMESTAMP cannot take it. That statement
    // fails and is counted, the rest of the step goes on and it is
    // recorded, and the chain reaches today's layout with the value kept.
    void accessTimeBeyondTimestampRange()
    {
        REQUIRE_MYSQL();
        qputenv("TZ", "UTC");
        tzset();
        QStringList schema;
        {
            DbFixture fresh(DbFixture::Mysql);
            QVERIFY(fresh.isValid());
            schema = fresh.clientRows(layoutQuery(DbFixture::Mysql));
        }
        DbFixture db(DbFixture::Mysql,
                     oldLayout(DbFixture::Mysql)
                         + "INSERT INTO `access` (`id`, `subject_id`, `gate_id`, `access_time`) VALUES (2, 1, 3, '2040-01-01 00:00:00');");
        QVERIFY(db.isValid());
        LogCapture log;
        log.setQuiet(true);
        Updater updater;
        QCOMPARE(updater.dbVersion(), QString(Updater::latestDbVersion));
        QCOMPARE(log.count(QtCriticalMsg, "Error executing query "), 1);
        QVERIFY(log.contains(QtCriticalMsg, "20211221123943 primijenjena uz greske"));
        QVERIFY(log.contains(QtCriticalMsg, "2040-01-01"));
        QVERIFY(UpdaterFixture::versions(db).contains("20211221123943"));
        const QStringList upgraded = db.clientRows(layoutQuery(DbFixture::Mysql));
        QVERIFY2(upgraded == schema, qPrintable(difference(upgraded, schema)));
        QCOMPARE(db.clientRows("SELECT id, checkpoint_id, access_time FROM access ORDER BY id;"),
                 (QStringList{"1\t3\t2019-06-01 10:00:00", "2\t3\t2040-01-01 00:00:00"}));
    }
};

QTEST_MAIN(TestPatches)
#include "tst_patches.moc"
