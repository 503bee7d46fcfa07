/*
 * Exercises records and table models against a real database of the engine given to the
 * constructor: the schema cache, saving, loading, deleting, and merging received JSON rows.
 * initTestCase() opens one fixture for the whole run, and init() empties rt_item before each test,
 * so tests create the rows they need. Results are mostly checked twice, on the objects and through
 * m_db->cli(), with a branch where the engines store or accept different things. TestItem::live
 * counts the row objects alive; it has to be back at zero at the end, so each test must release
 * what it allocates. The column cache of Record is static and carries over from one test to the
 * next.
 */
#include "RecordDbSuite.h"

#include "Baza.h"
#include "Job.h"
#include "LogCapture.h"
#include "MigrationModel.h"
#include "SqlCondition.h"
#include "TestEnv.h"
#include "TestRows.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QPair>
#include <QSignalSpy>
#include <QThread>
#include <QTimeZone>
#include <QtTest>

namespace {

// An id of 0 leaves the member out altogether, which is how a row without an id is made; its
// barcode is then b0.
QJsonObject item(int id, const QString &name, double price, int version = 1)
{
    QJsonObject o{{"name", name}, {"price", price}, {"version", version}, {"barcode", QString("b%1").arg(id)}};
    if (id)
        o.insert("id", id);
    return o;
}

// Names and prices follow from the id: items(1, 3) gives n1 at 1.5, n2 at 3 and n3 at 4.5. Tests
// that need an unchanged row rebuild exactly these values with item().
QJsonArray items(int first, int count, const QString &prefix = QStringLiteral("n"))
{
    QJsonArray array;
    for (int id = first; id < first + count; ++id)
        array.append(item(id, prefix + QString::number(id), id * 1.5));
    return array;
}

// Ids in the order the model shows its rows, which rowsById cannot tell because it is keyed by id.
QList<int> ids(const TestItemModel &model)
{
    QList<int> list;
    for (Record *row : model.rows)
        list.append(row->id());
    return list;
}

// The caller owns the returned row. Null means the save failed, so callers check the pointer
// before using it.
TestItem *savedItem(const QString &name, const QString &barcode = QString())
{
    auto *row = new TestItem;
    row->setValue("name", name);
    if (!barcode.isEmpty())
        row->setValue("barcode", barcode);
    if (!row->dbSave()) {
        delete row;
        return nullptr;
    }
    return row;
}

} // namespace

RecordDbSuite::RecordDbSuite(DbFixture::Engine engine)
    : m_engine(engine)
{
}

RecordDbSuite::~RecordDbSuite() = default;

void RecordDbSuite::initTestCase()
{
    if (m_engine == DbFixture::Mysql)
        REQUIRE_MYSQL();
    m_db.reset(new DbFixture(m_engine));
    // Qt Test runs no test function after a failed initTestCase(), so the tests can use m_db
    // without checking it.
    QVERIFY2(m_db->open(), qPrintable(m_db->error()));
}

void RecordDbSuite::init()
{
    // Clears rt_item only; tests that create other tables have to look after those themselves.
    QVERIFY(m_db->reset());
}

void RecordDbSuite::cleanupTestCase()
{
    // A row object leaked by an earlier test shows up here.
    QCOMPARE(TestItem::live.loadAcquire(), 0);
    m_db.reset();
}

// Checks when column names and types are read, which source wins, and what survives a reload. The
// tables are created and dropped behind the cache on purpose.
void RecordDbSuite::schemaCache()
{
    QCOMPARE(Record::columns("rt_item").mid(0, 4), (QStringList{"id", "name", "price", "qty"}));
    // Registered before the schema was read, so a date-time on every driver.
    QCOMPARE(Record::columnType("rt_item", "created"), int(QMetaType::QDateTime));
    QCOMPARE(Record::columnType("rt_item", "qty"), int(QMetaType::Int));
    QCOMPARE(Record::columnType("rt_item", "nope"), 0);

    QVERIFY(m_db->exec("CREATE TABLE rt_schema (a INTEGER, b VARCHAR(10), stamp DATETIME)"));
    // Read on first use: SQLite reports an undeclared date-time as text.
    QCOMPARE(Record::columnType("rt_schema", "stamp"),
             int(m_db->isSqlite() ? QMetaType::QString : QMetaType::QDateTime));
    QCOMPARE(Record::columns("rt_schema"), (QStringList{"a", "b", "stamp"}));

    // The first registration wins over a later one and over the driver.
    Record::registerColumnType("rt_schema", "a", QMetaType::QString);
    // The type of a was cached as int by the read above, so registering it as text now has no
    // effect.
    QCOMPARE(Record::columnType("rt_schema", "a"), int(QMetaType::Int));

    // A dropped column leaves the list after a reload; its type stays.
    QVERIFY(m_db->exec("DROP TABLE rt_schema"));
    QVERIFY(m_db->exec("CREATE TABLE rt_schema (a INTEGER)"));
    QCOMPARE(Record::columns("rt_schema").size(), 3); // still cached
    // Capturing starts before the reload because the "Known tables" and "Known types" lines it
    // logs are examined below.
    LogCapture log;
    Record::clearColumnCache();
    Record::loadSchema();
    QCOMPARE(Record::columns("rt_schema"), QStringList{"a"});
    QCOMPARE(Record::columnType("rt_schema", "b"), int(QMetaType::QString));
    QVERIFY(m_db->exec("DROP TABLE rt_schema"));

    const QList<LogCapture::Line> lines = log.lines();
    QString tables, types;
    for (const LogCapture::Line &line : lines) {
        if (line.text.startsWith("Known tables "))
            tables = line.text;
        if (line.text.startsWith("Known types "))
            types = line.text;
    }
    // contains() comes first because indexOf() gives -1 for a missing name, which would pass the
    // order check.
    QVERIFY2(tables.contains("\"rt_item\"") && tables.indexOf("\"rt_item\"") < tables.indexOf("\"rt_schema\""),
             qPrintable(tables));
    // On MariaDB both created and stamp are date-times, yet the type is listed once.
    QCOMPARE(types.count("\"QDateTime\""), 1);
    QVERIFY(types.indexOf("\"QDateTime\"") < types.indexOf("\"int\""));

    // Unknown tables and tables differing by case are separate entries.
    QVERIFY(Record::columns("rt_nothing").isEmpty());
    // 0 is the answer for an unknown column or table, the value of an unknown type in QMetaType.
    QCOMPARE(Record::columnType("rt_nothing", "id"), 0);
    Record::registerColumnType("RT_ITEM", "created", QMetaType::Int);
    QCOMPARE(Record::columnType("RT_ITEM", "created"), int(QMetaType::Int));
    QCOMPARE(Record::columnType("rt_item", "created"), int(QMetaType::QDateTime));
}

// Follows values from setValue() into the table and back: time conversion, members that are no
// columns, refused input, given ids and an insert without columns.
void RecordDbSuite::insertReadsBack()
{
    LogCapture log;
    TestItem summer;
    summer.setValue("name", QStringLiteral("Čaj"));
    summer.setValue("price", 2.5);
    summer.setValue("qty", 3);
    // Local summer time, two hours ahead of UTC, so the table must hold 12:03:11. The winter row
    // below is one hour ahead, and its 08:00 is stored as 07:00.
    summer.setValue("created", QDateTime(QDate(2026, 7, 1), QTime(14, 3, 11)));
    summer.setValue("day", QDate(2026, 1, 15));
    summer.setValue("pin", "4711");
    // Takes no part in the INSERT but still counts as stored afterwards, so the record ends up
    // unmodified.
    summer.setValue("extra", "not a column");
    QVERIFY2(summer.dbSave(), qPrintable(summer.lastError()));
    QCOMPARE(summer.state(), int(Record::InStep));
    QVERIFY(summer.id() > 0);
    QVERIFY(!summer.isModified());
    QCOMPARE(summer.storedValues().value("extra").toString(), QStringLiteral("not a column"));
    QVERIFY(log.contains(QtDebugMsg, "Kreiran zapis "));
    // The pin reaches the table, but its value must not appear in the log.
    QVERIFY2(!log.contains("4711"), qPrintable(log.dump()));

    TestItem winter;
    winter.setValue("name", "Zima");
    winter.setValue("created", QDateTime(QDate(2026, 1, 15), QTime(8, 0, 0)));
    QVERIFY(winter.dbSave());

    // Both engines hold UTC to the second: SQLite in the one text form,
    // MariaDB as DATETIME fields.
    const QString sql = QStringLiteral("SELECT name, price, qty, created, day, pin FROM rt_item WHERE id = %1");
    if (m_db->isSqlite()) {
        QCOMPARE(m_db->cli(sql.arg(summer.id())), QStringList{"Čaj|2.5|3|2026-07-01T12:03:11Z|2026-01-15|4711"});
        QCOMPARE(m_db->cli(sql.arg(winter.id())), QStringList{"Zima|NULL|NULL|2026-01-15T07:00:00Z|NULL|NULL"});
        // Every shape of offset and zone, milliseconds and the far ends of
        // the range: the same moment, UTC, whole seconds.
        const QDateTime moment(QDate(2026, 7, 1), QTime(23, 59, 59), Qt::UTC);
        // The offset and New York entries are the same moment written differently. The last local
        // time of year 9999 falls in winter and loses one hour. On 29 March 2026 the clock jumps
        // from 02:00 to 03:00, so 03:00:00.999 is already summer time and gives 01:00:00, with the
        // milliseconds cut off.
        const QList<QPair<QDateTime, QString>> moments{
            {QDateTime(QDate(2026, 1, 15), QTime(8, 0, 0), Qt::UTC), "2026-01-15T08:00:00Z"},
            {moment.toOffsetFromUtc(5 * 3600 + 45 * 60), "2026-07-01T23:59:59Z"},
            {moment.toOffsetFromUtc(-(3 * 3600 + 30 * 60)), "2026-07-01T23:59:59Z"},
            {moment.toTimeZone(QTimeZone("America/New_York")), "2026-07-01T23:59:59Z"},
            {QDateTime(QDate(1, 1, 1), QTime(0, 0, 1), Qt::UTC), "0001-01-01T00:00:01Z"},
            {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)), "9999-12-31T22:59:59Z"},
            {QDateTime(QDate(2026, 3, 29), QTime(3, 0, 0, 999)), "2026-03-29T01:00:00Z"}};
        for (const auto &m : moments) {
            TestItem row;
            row.setValue("created", m.first);
            QVERIFY2(row.dbSave(), qPrintable(row.lastError()));
            QCOMPARE(m_db->cli(QString("SELECT created FROM rt_item WHERE id = %1").arg(row.id())), QStringList{m.second});
            // Read back as local time of the same second.
            TestItem back;
            back.dbLoad(row.id());
            QCOMPARE(back.value("created").toDateTime().timeSpec(), Qt::LocalTime);
            // Compared in whole seconds, because the stored form has no milliseconds.
            QCOMPARE(back.value("created").toDateTime().toSecsSinceEpoch(), m.first.toSecsSinceEpoch());
        }
    } else {
        QCOMPARE(m_db->cli(sql.arg(summer.id())), QStringList{"Čaj|2.5|3|2026-07-01 12:03:11|2026-01-15|4711"});
        QCOMPARE(m_db->cli(sql.arg(winter.id())), QStringList{"Zima|NULL|NULL|2026-01-15 07:00:00|NULL|NULL"});
    }
    TestItem loaded;
    loaded.dbLoad(summer.id());
    QCOMPARE(loaded.value("created").toDateTime(), QDateTime(QDate(2026, 7, 1), QTime(14, 3, 11)));
    QCOMPARE(loaded.value("created").toDateTime().timeSpec(), Qt::LocalTime);

    // A text that is no date-time is refused, not stored in a form of its own.
    TestItem bad;
    bad.setValue("name", "bad");
    bad.setValue("created", "15.12.2026 11:25");
    QVERIFY(!bad.dbSave());
    QVERIFY2(bad.lastError().contains("nije datum"), qPrintable(bad.lastError()));
    // The failed save leaves the record new and its values in place, so the same object can be
    // saved once created is corrected.
    QCOMPARE(bad.state(), int(Record::New));
    QCOMPARE(m_db->cli("SELECT COUNT(*) FROM rt_item WHERE name = 'bad'"), QStringList{"0"});
    // Text in an older form is written in the one form.
    bad.setValue("created", "2026-12-15T12:51:32+01:00");
    QVERIFY2(bad.dbSave(), qPrintable(bad.lastError()));
    QCOMPARE(m_db->cli(QString("SELECT created FROM rt_item WHERE id = %1").arg(bad.id())),
             QStringList{m_db->isSqlite() ? "2026-12-15T11:51:32Z" : "2026-12-15 11:51:32"});

    // A row that brings its own id keeps it.
    TestItem own;
    own.setValue("id", 500);
    own.setValue("name", "own");
    QVERIFY(own.dbInsert());
    QCOMPARE(own.id(), 500);
    QCOMPARE(m_db->cli("SELECT name FROM rt_item WHERE id = 500"), QStringList{"own"});

    // Nothing to write: MariaDB inserts a row of defaults, SQLite refuses.
    TestItem empty;
    // A member that is no column leaves the INSERT with an empty column list.
    empty.setValue("extra", 1);
    if (m_db->isSqlite()) {
        QVERIFY(!empty.dbInsert());
        QVERIFY(!empty.lastError().isEmpty());
        QVERIFY(empty.isModified());
        QCOMPARE(empty.state(), int(Record::New));
    } else {
        QVERIFY(empty.dbInsert());
        // The explicit 500 above moved the auto-numbering forward, so the next number is higher.
        QVERIFY(empty.id() > 500);
    }
}

// The id column of this table is neither a key nor auto-numbered. The driver's last insert id is
// therefore no use: SQLite would report its hidden row number and MariaDB has none, so the record
// must keep the id it was given.
void RecordDbSuite::givenIdsKeptWithoutNumbering()
{
    // Removes a table left behind by a run that stopped before its own DROP.
    QVERIFY(m_db->exec("DROP TABLE IF EXISTS rt_stock"));
    QVERIFY(m_db->exec("CREATE TABLE rt_stock (id INT NOT NULL, name VARCHAR(20))"));
    // The table was created after the fixture loaded the schema, so it is read separately.
    Record::loadTableSchema("rt_stock");

    // One row on its own statement, then a batch sharing one prepared
    // INSERT, as the merge of the server's rows writes them.
    TestStock single;
    single.setValue("id", 7001);
    single.setValue("name", "a");
    QVERIFY2(single.dbInsert(), qPrintable(single.lastError()));
    QCOMPARE(single.id(), 7001);

    QMap<int, TestStock *> incoming;
    for (int id : {-5, 42, 9000}) {
        auto *row = new TestStock;
        row->setValue("id", id);
        row->setValue("name", QString("s%1").arg(id));
        incoming.insert(id, row);
    }
    // The smallest model that can be instantiated. data() may stay empty because only the records
    // and the table are checked.
    struct StockModel : SyncTableTemplate<TestStock>
    {
        int columnCount(const QModelIndex & = QModelIndex()) const override { return 1; }
        QVariant data(const QModelIndex &, int = Qt::DisplayRole) const override { return QVariant(); }
    } model;
    model.mergeRecords(incoming, false);
    QCOMPARE(model.commitErrors, 0);
    QCOMPARE(model.rowsById.keys(), (QList<int>{-5, 42, 9000}));
    // Fails if an insert replaced a row's id after the row was filed under it.
    for (Record *row : model.rows)
        QCOMPARE(model.rowsById.value(row->id()), row);
    // 7001 was never in the model; without replace, the merge leaves such a row in the table.
    QCOMPARE(m_db->cli("SELECT id, name FROM rt_stock ORDER BY id"),
             (QStringList{"-5|s-5", "42|s42", "7001|a", "9000|s9000"}));

    QVERIFY(m_db->exec("DROP TABLE rt_stock"));
}

// An update writes changed columns only, keeps the Changed state and must tell an unchanged row
// from a missing one.
void RecordDbSuite::updateReadsBack()
{
    std::unique_ptr<TestItem> saved(savedItem("Kafa"));
    QVERIFY(saved);
    TestItem row;
    row.dbLoad(saved->id());
    QCOMPARE(row.state(), int(Record::InStep));
    row.setValue("name", "Sok");
    // Half an hour before the clock changes, so still one hour ahead of UTC: 01:30 is stored as
    // 00:30.
    row.setValue("created", QDateTime(QDate(2026, 3, 29), QTime(1, 30, 0)));
    row.setValue("extra", "x");
    QVERIFY2(row.dbSave(), qPrintable(row.lastError()));
    QCOMPARE(row.state(), int(Record::Changed)); // "extra" was new; an update keeps the state
    QVERIFY(!row.isModified());
    QCOMPARE(m_db->cli(QString("SELECT name, created FROM rt_item WHERE id = %1").arg(row.id())),
             QStringList{m_db->isSqlite() ? "Sok|2026-03-29T00:30:00Z" : "Sok|2026-03-29 00:30:00"});

    // Only columns of the table: nothing to write runs nothing.
    row.setValue("extra", "y");
    QVERIFY(row.dbUpdate());
    // No statement ran, so the change to extra is still pending.
    QVERIFY(row.isModified());

    // The table already holds the value: still a success on both engines.
    QVERIFY(m_db->exec(QString("UPDATE rt_item SET name = 'Voda' WHERE id = %1").arg(row.id())));
    // The record still remembers "Sok", so this is a change for it though not for the table.
    // MariaDB by default counts only rows whose values changed, and a count of zero here must not
    // be taken for a missing row.
    row.setValue("name", "Voda");
    QVERIFY2(row.dbUpdate(), qPrintable(row.lastError()));
}

void RecordDbSuite::updateOfMissingRowFails()
{
    LogCapture log;
    TestItem row;
    row.setValue("id", 99999);
    row.setValue("name", "nobody");
    // Forces the UPDATE path; in the New state dbSave() would insert the row. Matching no row is
    // an error, the change stays pending and no insert is tried instead.
    row.setState(Record::InStep);
    QVERIFY(!row.dbSave());
    QVERIFY(row.lastError().contains("99999"));
    QVERIFY(row.isModified());
    QVERIFY(log.contains(QtWarningMsg, ", SQL Greska: "));
    QVERIFY(log.contains(QtDebugMsg, "Greška čuvanja zapisa "));
    QCOMPARE(m_db->cli("SELECT COUNT(*) FROM rt_item"), QStringList{"0"});
}

// Covers each way of loading and what it leaves behind when no row is found: dbLoad() and
// dbLoadWhere() set the state to New, dbLoadLast() keeps it, and the values stay in both cases.
void RecordDbSuite::loaders()
{
    std::unique_ptr<TestItem> a1(savedItem("a1", "b")), a2(savedItem("a2", "b")), a3(savedItem("a3", "b"));
    QVERIFY(a1 && a2 && a3);

    TestItem row;
    // All three rows match, and the one saved last is taken.
    row.dbLoadWhere("barcode = 'b'");
    QCOMPARE(row.name(), QStringLiteral("a3"));
    row.dbLoadWhere("name = ?", {"a1"});
    QCOMPARE(row.id(), a1->id());
    row.dbLoadWhere(SqlCondition("name", SqlCondition::Equal, "a2"));
    QCOMPARE(row.id(), a2->id());

    LogCapture log;
    row.dbLoadWhere("name = ?", {"x' OR '1'='1"}); // outside text stays a value
    QCOMPARE(row.state(), int(Record::New));
    QCOMPARE(row.id(), a2->id()); // values kept
    QVERIFY(log.contains(QtWarningMsg, "not found"));

    // NULL is a stored column without a value; a pending change dies with a reload.
    row.dbLoad(a1->id());
    QVERIFY(row.contains("price"));
    // The default of 7 is for absent fields only. A NULL column is present, so its invalid value
    // is returned instead.
    QVERIFY(!row.value("price", 7).isValid());
    row.setValue("name", "changed");
    row.dbLoad(a1->id());
    QCOMPARE(row.name(), QStringLiteral("a1"));
    QVERIFY(!row.isModified());

    // The parsed "property" outlives a reload.
    QVERIFY(m_db->exec(QString("UPDATE rt_item SET property = '{\"a\": 1}' WHERE id = %1").arg(a1->id())));
    row.dbLoad(a1->id());
    QCOMPARE(row.jsonProperty("a").toInt(), 1);
    QVERIFY(m_db->exec(QString("UPDATE rt_item SET property = '{\"a\": 2}' WHERE id = %1").arg(a1->id())));
    row.dbLoad(a1->id());
    // The table now says 2, but the object parsed earlier is still in use.
    QCOMPARE(row.jsonProperty("a").toInt(), 1);

    log.clear();
    row.dbLoad(0);
    QCOMPARE(row.state(), int(Record::New));
    QCOMPARE(row.name(), QStringLiteral("a1"));
    QVERIFY(log.contains(QtWarningMsg, "not found"));

    // A SELECT that fails is no "not found": the state stays.
    TestItem broken;
    // The missing table makes the SELECT itself fail. The record stays InStep, so a database error
    // does not make an existing row look new and have it inserted again.
    broken.setTableName("rt_missing");
    broken.setValue("id", 1);
    broken.setState(Record::InStep);
    broken.dbLoad(1);
    QCOMPARE(broken.state(), int(Record::InStep));

    TestItem last;
    last.dbLoadLast();
    QCOMPARE(last.id(), a3->id());
    QVERIFY(m_db->exec("DELETE FROM rt_item"));
    log.clear();
    // Set to a value other than New, so that a change of state by the failed load would be
    // noticed.
    last.setState(Record::Changed);
    last.dbLoadLast();
    QCOMPARE(last.state(), int(Record::Changed));
    QVERIFY(log.contains(QtWarningMsg, " last record not found"));
}

// Deletion depends on the state: a new row succeeds without a query, a stored row is deleted and
// emptied, and a row already gone is an error that leaves the values alone.
void RecordDbSuite::deleteAndDetach()
{
    LogCapture log;
    TestItem fresh;
    fresh.setValue("name", "x");
    QVERIFY(fresh.dbDelete());
    QVERIFY(fresh.contains("name"));
    QVERIFY(log.contains(QtDebugMsg, "Preskacem upit dbDelete "));

    std::unique_ptr<TestItem> row(savedItem("Kafa"));
    QVERIFY(row);
    const int id = row->id();
    // Taken while the row still exists, so the copy keeps its id and its later delete matches
    // nothing.
    TestItem copy(*row);
    QVERIFY(row->dbDelete());
    QVERIFY(row->isEmpty());
    QCOMPARE(row->state(), int(Record::InStep));
    QCOMPARE(m_db->cli("SELECT COUNT(*) FROM rt_item"), QStringList{"0"});
    QVERIFY(log.contains(QtDebugMsg, "Obrisan zapis "));

    QVERIFY(!copy.dbDelete()); // already gone
    QVERIFY(copy.lastError().startsWith(QString(" greska brisanja zapisa %1").arg(id)));
    QVERIFY(copy.contains("name"));

    std::unique_ptr<TestItem> original(savedItem("Original"));
    QVERIFY(original);
    original->setValue("qty", 4);
    // Clears the id and makes the record new, so the next save inserts. The stored row keeps its
    // NULL qty because the change to 4 was never saved there; the second row gets that change and
    // also the name, which had not been modified.
    original->dbDetach();
    QCOMPARE(original->id(), 0);
    QVERIFY(original->isModified());
    QCOMPARE(original->state(), int(Record::New));
    QVERIFY(original->dbSave());
    QVERIFY(original->id() > 0);
    QCOMPARE(m_db->cli("SELECT name, qty FROM rt_item ORDER BY id"), (QStringList{"Original|NULL", "Original|4"}));
}

void RecordDbSuite::sharedInsertNeverInheritsValues()
{
    TestItemModel model;
    QJsonArray array;
    array.append(QJsonObject{{"id", 101}, {"name", "A"}, {"price", 9.5}, {"qty", 2}});
    // The middle row lacks price and qty. With one prepared INSERT for the batch, parameters not
    // bound again would carry 9.5 and 2 over from row 101, so both have to be written as NULL.
    array.append(QJsonObject{{"id", 102}, {"name", "B"}});
    array.append(QJsonObject{{"id", 103}, {"name", "C"}, {"price", 1.25}, {"qty", 5}});
    model.mergeArray(array, false);
    QCOMPARE(model.commitErrors, 0);
    QCOMPARE(ids(model), (QList<int>{101, 102, 103}));
    QCOMPARE(m_db->cli("SELECT id, name, price, qty FROM rt_item ORDER BY id"),
             (QStringList{"101|A|9.5|2", "102|B|NULL|NULL", "103|C|1.25|5"}));
}

void RecordDbSuite::modelSaveAndDeleteAll()
{
    TestItemModel model;
    auto *a = new TestItem;
    a->setValue("name", "a");
    auto *b = new TestItem;
    b->setValue("name", "b");
    model.addRow(a);
    model.addRow(b);
    // Rows without an id are not indexed; saving gives them an id and files them under it.
    QVERIFY(model.rowsById.isEmpty());
    QVERIFY(model.dbSave());
    QCOMPARE(model.rowsById.size(), 2);
    QCOMPARE(model.rowsById.value(a->id()), static_cast<Record *>(a));
    QCOMPARE(m_db->cli("SELECT COUNT(*) FROM rt_item"), QStringList{"2"});

    // A row that does not save stops the save: later rows stay unsaved.
    auto *ghost = new TestItem;
    ghost->setValue("id", 99999);
    ghost->setValue("name", "ghost");
    // Claims to be stored although no such row exists, so its UPDATE fails and stops the save
    // before late is reached.
    ghost->setState(Record::InStep);
    auto *late = new TestItem;
    late->setValue("name", "late");
    model.addRow(ghost, true);
    model.addRow(late);
    QVERIFY(!model.dbSave());
    QCOMPARE(late->state(), int(Record::New));
    model.removeRow(99999);

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.dbDeleteAll();
    // All rows leave in a single rowsRemoved signal.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.rowsById.isEmpty());
    QCOMPARE(m_db->cli("SELECT COUNT(*) FROM rt_item"), QStringList{"0"});
    model.dbDeleteAll();
    QCOMPARE(removed.count(), 1); // nothing to remove, nothing emitted
}

// Runs merges one after another on the same model, so each expectation builds on the rows the
// previous step left.
void RecordDbSuite::mergeCases()
{
    TestItemModel model;
    // Watches the model's signals and structure through all merges below and reports a breach as a
    // test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    LogCapture log;

    // Into an empty table: every row inserted, shown by id.
    model.mergeArray(items(1, 5), false);
    QCOMPARE(model.commitErrors, 0);
    QCOMPARE(ids(model), (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(m_db->cli("SELECT COUNT(*) FROM rt_item"), QStringList{"5"});
    QVERIFY(log.contains(QtInfoMsg, "dodati  5"));
    // Kept for comparing addresses only; the merge may delete the row, so it must not be
    // dereferenced.
    Record *firstBefore = model.rows.first();

    // Unchanged, changed, higher version, new, and one without id.
    QJsonArray second;
    second.append(item(1, "n1", 1.5));
    second.append(item(2, "renamed", 3.0));
    second.append(item(3, "n3", 4.5, 2));
    second.append(item(6, "n6", 9.0));
    second.append(item(0, "noid", 1.0));
    log.clear();
    model.mergeArray(second, false);
    QCOMPARE(model.commitErrors, 0);
    // Row 1 is equal, and rows 4 and 5 are missing from the input but kept without replace, which
    // makes 3 unchanged. Row 6 and the one without an id are added; rows 2 and 3 are changed, the
    // latter by its version alone. That leaves 5 + 2 = 7 rows.
    QVERIFY2(log.contains(QtInfoMsg, "\"TestItemModel\" Rezultat uporedjivanja:  bez izmjene  3 , dodati  2 , izmijeniti  2 , obrisati  0"),
             qPrintable(log.dump()));
    QCOMPARE(model.rowCount(), 7);
    const QList<int> after = ids(model);
    QCOMPARE(after.mid(0, 6), (QList<int>{1, 2, 3, 4, 5, 6}));
    QVERIFY(after.at(6) > 6); // the row without id got one
    QCOMPARE(model.at(0)->state(), int(Record::InStep));
    QVERIFY(model.rows.first() != firstBefore); // the received copy took its place
    QCOMPARE(model.at(1)->name(), QStringLiteral("renamed"));
    QCOMPARE(model.at(1)->state(), int(Record::Changed));
    QCOMPARE(m_db->cli("SELECT name, version FROM rt_item WHERE id IN (2, 3) ORDER BY id"),
             (QStringList{"renamed|1", "n3|2"}));
    QCOMPARE(m_db->cli("SELECT name FROM rt_item WHERE id > 6"), QStringList{"noid"});

    // Replace: rows missing from the input leave table and model.
    log.clear();
    // With replace, rows 5, 6 and the one that arrived without an id are removed, and row 2 gets
    // its first name back.
    model.mergeArray(items(1, 4), true);
    QCOMPARE(ids(model), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(m_db->cli("SELECT id FROM rt_item ORDER BY id"), (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(m_db->cli("SELECT name FROM rt_item WHERE id = 2"), QStringList{"n2"});

    // Nothing received, nothing replaced: nothing written.
    log.clear();
    model.mergeArray(QJsonArray(), false);
    QVERIFY(log.contains(QtInfoMsg, "Rezultat uporedjivanja:  bez izmjene  4"));
    QVERIFY(!log.contains("dodati"));
    QCOMPARE(model.rowCount(), 4);

    // With replace, an empty input counts as a full list and clears both table and model.
    model.mergeArray(QJsonArray(), true);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(m_db->cli("SELECT COUNT(*) FROM rt_item"), QStringList{"0"});
}

// Errors in single rows must not undo the rest of the batch, and the model must go on showing what
// the table holds.
void RecordDbSuite::mergeWithFailingRow()
{
    TestItemModel model;
    model.mergeArray(items(1, 3), false);
    QCOMPARE(model.rowCount(), 3);
    QVERIFY(m_db->addFailingTrigger());
    // A row the table has but the model does not: its insert collides.
    QVERIFY(m_db->exec("INSERT INTO rt_item (id, name) VALUES (50, 'outside')"));

    LogCapture log;
    Job job("merge");
    model.job = &job;
    // Four rows with four outcomes: 1 is refused by the trigger, 2 is updated, 3 is unchanged, and
    // 50 collides with the primary key.
    QJsonArray array = items(1, 3);
    array[0] = item(1, "fail", 1.5);
    array[1] = item(2, "ok2", 3.0);
    array.append(item(50, "dup", 1.0));
    model.mergeArray(array, false);
    // The job is declared after the model and so destroyed before it; the pointer must not outlive
    // it.
    model.job = nullptr;

    QCOMPARE(model.commitErrors, 2);
    QVERIFY(log.contains(QtWarningMsg, "Broj grešaka prilikom sinhronizacije  2"));
    QCOMPARE(model.at(0)->name(), QStringLiteral("n1")); // the old row stays shown
    QCOMPARE(model.at(1)->name(), QStringLiteral("ok2"));
    QCOMPARE(ids(model), (QList<int>{1, 2, 3}));
    // The rest of the batch is committed.
    QCOMPARE(m_db->cli("SELECT name FROM rt_item ORDER BY id"), (QStringList{"n1", "ok2", "n3", "outside"}));

    QCOMPARE(job.total(), 4);
    // Failed rows count as completed too, so progress reaches the total even with 2 errors.
    QCOMPARE(job.completed(), 4);
    QCOMPARE(job.errorCount(), 2);
    QVERIFY2(job.lastError().endsWith(" id:50"), qPrintable(job.lastError()));
}

// Counts live row objects to show that merges free the rows they supersede, except one that is
// being observed. The inner block destroys the model before the final count.
void RecordDbSuite::mergeReleasesRows()
{
    {
        TestItemModel model;
        model.mergeArray(items(1, 200), false);
        QCOMPARE(TestItem::live.loadAcquire(), 200);

        // A form holding a row keeps it alive across a merge that supersedes it.
        QObject form;
        // Index 9 is the row with id 10, named n10.
        Record *held = model.rows.at(9);
        held->addObserver(&form);

        for (int round = 0; round < 3; ++round) {
            // One row fewer each round: replace lets the missing row go.
            QJsonArray array = items(1, 199 - round);
            // Changes every tenth row, starting one further each round. Index 9 is never among
            // them, so the held row is superseded by an equal copy, not by a changed one.
            for (int i = round; i < array.size(); i += 10)
                array[i] = item(i + 1, QString("r%1-%2").arg(round).arg(i), 7.0);
            model.mergeArray(array, true);
            QCOMPARE(model.commitErrors, 0);
            QCOMPARE(model.rowCount(), 199 - round);
            // The rows in the model plus the held one, which the model no longer contains.
            QCOMPARE(TestItem::live.loadAcquire(), model.rowCount() + 1);
        }
        QCOMPARE(held->name(), QStringLiteral("n10"));
        held->removeObserver(&form);
        QVERIFY(held->observerCount() == 0);
        // Removing the last observer does not delete a superseded row, so the test has to.
        delete held;
        QCOMPARE(TestItem::live.loadAcquire(), model.rowCount());
    }
    QCOMPARE(TestItem::live.loadAcquire(), 0);
}

// Merges from a second thread while the main thread keeps reading the model as a view would. The
// row count shrinks from 300 to 290 to 280, so reads that trust an outdated count would go wrong.
void RecordDbSuite::mergeFromWorkerWhileViewReads()
{
    TestItemModel model;
    model.mergeArray(items(1, 300), false);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    QThread *worker = QThread::create([&model] {
        for (int round = 0; round < 3; ++round) {
            QJsonArray array = items(1, 300 - round * 10, QString("w%1-").arg(round));
            model.mergeArray(array, true);
        }
        // Qt allows a connection to be used only in the thread that made it, so the worker closes
        // its MariaDB connection itself before it ends.
        if (Baza::dbType != QLatin1String("QSQLITE"))
            Baza::instance()->closeThreadConnection();
    });
    worker->start();
    int reads = 0;
    while (!worker->isFinished()) {
        // What a view does: read every cell between events.
        for (int r = 0; r < model.rowCount(); ++r) {
            for (int c = 0; c < model.columnCount(); ++c)
                reads += model.data(model.index(r, c)).isValid() ? 1 : 0;
        }
        // Events are handled between passes, so work the merge queues for the main thread gets its
        // turn while the worker is running.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    worker->wait();
    delete worker;
    // Guards against a worker that finished before a single cell was read.
    QVERIFY(reads > 0);
    // One reset for each merge.
    QCOMPARE(resets.count(), 3);
    QCOMPARE(model.rowCount(), 280);
    QCOMPARE(model.at(0)->name(), QStringLiteral("w2-1"));
    QCOMPARE(model.thread(), QThread::currentThread());
    // In text order w0- and w1- come before w2-, so w2-1 as the minimum shows that no name from an
    // earlier round is left.
    QCOMPARE(m_db->cli("SELECT COUNT(*), MIN(name) FROM rt_item"), QStringList{"280|w2-1"});
    QCOMPARE(TestItem::live.loadAcquire(), 280);
}

void RecordDbSuite::migrationModel()
{
    // On SQLite the table is expected to exist already; otherwise the DELETE below fails the test.
    if (!m_db->isSqlite())
        QVERIFY(m_db->exec("CREATE TABLE IF NOT EXISTS migration (version VARCHAR(180) NOT NULL PRIMARY KEY, "
                           "apply_time BIGINT DEFAULT NULL, query VARCHAR(4000) DEFAULT NULL)"));
    QVERIFY(m_db->exec("DELETE FROM migration"));
    // The three kinds of apply_time: a real time in seconds, zero, and NULL.
    const QList<QPair<QString, QVariant>> versions{
        {"20220922001357", qint64(1663800000)}, {"init", 0}, {"20210101000000", QVariant()}};
    for (const auto &v : versions) {
        Migration row;
        row.setValue("version", v.first);
        row.setValue("apply_time", v.second);
        QVERIFY2(row.dbSave(), qPrintable(row.lastError()));
    }
    QCOMPARE(m_db->cli("SELECT version, apply_time FROM migration ORDER BY version"),
             (QStringList{"20210101000000|NULL", "20220922001357|1663800000", "init|0"}));

    MigrationModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.load();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("20210101000000"));
    QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("init"));
    // Shown in local time: 1663800000 is 22:40 UTC on 21 September 2022, which reads as 2022-09-22
    // 00:40:00 in the pinned zone.
    QCOMPARE(model.data(model.index(1, 1)).toString(),
             QDateTime::fromSecsSinceEpoch(1663800000).toString("yyyy-MM-dd HH:mm:ss"));
    QVERIFY(!model.data(model.index(2, 1)).isValid()); // 0: not applied
    QVERIFY(model.version("init"));
    QVERIFY(!model.version("19990101000000"));

    // A failed load keeps what is shown.
    QVERIFY(m_db->exec("ALTER TABLE migration RENAME TO migration_old"));
    model.load();
    QCOMPARE(model.rowCount(), 3);
    QVERIFY(m_db->exec("ALTER TABLE migration_old RENAME TO migration"));
}
