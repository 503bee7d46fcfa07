/*
 * Checks the JSON that TableJSON exports against the same export made by a Python script from the
 * same SQLite file. Before each test a new directory and database are set up with three small
 * tables, and afterwards the connections are closed before the directory goes. The exports are
 * compared as text, which works because both sides write compact JSON with sorted keys and
 * unescaped UTF-8. Further tests cover change signals, child rows and names that must not reach
 * the SQL.
 */
#include "Baza.h"
#include "LogCapture.h"
#include "Record.h"
#include "TableJSON.h"
#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlError>
#include <QtTest>

namespace {

// Builds the same export with python's sqlite3 and json from the file.
const char *oracle = R"PY(
import json, sqlite3, sys
path, table, field, value, entries = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
db = sqlite3.connect(path)
db.row_factory = sqlite3.Row
def rows(t, f, v):
    return [dict(r) for r in db.execute("select * from %s where %s = ?" % (t, f), (v,))]
parent = table.split(":")[0]
out = []
for row in rows(parent, field, value):
    for entry in [e for e in entries.split(",") if entries]:
        row[entry.split(":")[-1]] = rows(entry.split(":")[0], parent + "_id", value)
    out.append(row)
sys.stdout.write(json.dumps(out, sort_keys=True, separators=(",", ":"), ensure_ascii=False))
)PY";

} // namespace

class TestTableJSON : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and around each row of a
    // data-driven one, so rows changed by one test are not seen by the next.
    void init();
    void cleanup();
    void matchesPython_data();
    void matchesPython();
    void childRowsFollowPassedValue();
    void properties();
    void unsafeNamesAreRefused();

private:
    QString expected(const QString &table, const QString &field, int value, const QString &entries);
    // Held by pointer so that cleanup() can end the directory's life at a chosen moment, after the
    // connections are closed.
    QScopedPointer<TempWorkDir> m_dir;
    QString m_file;
};

void TestTableJSON::init()
{
    m_dir.reset(new TempWorkDir);
    m_file = m_dir->filePath(QStringLiteral("json.db"));
    // The type and file name are static settings, so they are in place before instance() is asked
    // for the connection.
    Baza::dbType = QStringLiteral("QSQLITE");
    Baza::dbName = m_file;
    Record::clearColumnCache();
    QSqlDatabase db = Baza::instance()->database();
    QVERIFY(db.isOpen());
    QSqlQuery q(db);
    // The installed schema may already hold tables of these names; the
    // fixture wants its own small ones.
    const char *statements[] = {
        "DROP TABLE IF EXISTS document_item",
        "DROP TABLE IF EXISTS payment",
        "DROP TABLE IF EXISTS document",
        "CREATE TABLE document (id INTEGER PRIMARY KEY, type TEXT, note TEXT, total REAL)",
        "CREATE TABLE payment (id INTEGER PRIMARY KEY, document_id INTEGER, method TEXT, amount REAL)",
        "CREATE TABLE document_item (id INTEGER PRIMARY KEY, document_id INTEGER, description TEXT, quantity INTEGER, price REAL)",
        "INSERT INTO document VALUES (1, 'racun', 'Šljivovica \"stara\"', 12.75), (2, 'racun', 'bez plaćanja', 3.5),"
        " (3, 'ponuda', 'ključ 1', 0.25)",
        "INSERT INTO payment VALUES (1, 1, 'gotovina', 10.5), (2, 1, 'kartica', 2.25), (3, 3, 'virman', 0.25)",
        "INSERT INTO document_item VALUES (1, 1, 'Kafa', 2, 1.5), (2, 1, 'Čaj', 1, 9.75), (3, 2, 'Sok', 1, 3.5)",
    };
    // The order of the list matters: drop, create, then insert. The texts hold letters outside
    // ASCII, hence fromUtf8(). A failed statement ends init(), and Qt Test then skips the test
    // itself.
    for (const char *sql : statements)
        QVERIFY2(q.exec(QString::fromUtf8(sql)), qPrintable(q.lastError().text()));
}

void TestTableJSON::cleanup()
{
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString &name : names) {
        // Passing false keeps a closed connection from being opened just to be closed. The handle
        // is a temporary that is gone by the next line, as removeDatabase() complains about
        // connections still in use.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    Record::clearColumnCache();
    // The directory goes last, since some platforms refuse to delete a database file that is still
    // open.
    m_dir.reset();
}

QString TestTableJSON::expected(const QString &table, const QString &field, int value, const QString &entries)
{
    // Starts as a failure, so a run that sets no exit code is not taken for a good one.
    int code = -1;
    // With -c, Python puts "-c" itself in sys.argv[0], so the file name arrives as argv[1] and the
    // entries as argv[5]. The order here must match the script's first assignment.
    const QByteArray out = TestEnv::run(TestEnv::python(),
                                        {QStringLiteral("-c"), QString::fromUtf8(oracle), m_file, table, field,
                                         QString::number(value), entries},
                                        {}, &code);
    if (code != 0)
        qWarning() << "python failed" << out;
    return QString::fromUtf8(out);
}

void TestTableJSON::matchesPython_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<int>("id");
    // Document 1 has two payments and two items. Document 2 has one item but no payment, so one
    // child array is empty. Document 3 has a payment, which must not show when no child tables are
    // given.
    QTest::newRow("document with children") << "document" << "payment,document_item" << 1;
    QTest::newRow("children empty") << "document" << "payment,document_item" << 2;
    QTest::newRow("no children") << "document" << "" << 3;
    QTest::newRow("no such id") << "document" << "payment" << 99;
    // The part before the first colon is the table and the part after the last is the key:
    // "document_item:x:stavke" reads document_item, writes under "stavke" and drops the x.
    QTest::newRow("keys after colon") << "document:racun" << "payment:placanja,document_item:x:stavke" << 1;
}

void TestTableJSON::matchesPython()
{
    QFETCH(QString, table);
    QFETCH(QString, entries);
    QFETCH(int, id);
    TableJSON json;
    json.setTable(table);
    json.setChildTables(entries);
    if (entries.isEmpty())
        json.setChildTables(QString()); // no entry at all rather than one empty one
    const QString ours = json.recordToJSON(id);
    QCOMPARE(ours, expected(table, QStringLiteral("id"), id, entries));
    // A fixed text as well, so that this case does not rest on the two exports agreeing with each
    // other.
    if (id == 99)
        QCOMPARE(ours, QStringLiteral("[]"));
}

void TestTableJSON::childRowsFollowPassedValue()
{
    TableJSON json;
    json.setTable(QStringLiteral("document"));
    json.setChildTables(QStringLiteral("payment"));
    QSqlQuery q(Baza::instance()->database());
    // The type column is TEXT, and SQLite turns the number 1 into '1' when comparing with it, so
    // the value 1 now selects documents 1 and 2.
    QVERIFY(q.exec(QStringLiteral("UPDATE document SET type = '1' WHERE id IN (1, 2)")));
    const QJsonArray rows = json.jsonArrayWhere(QStringLiteral("type"), 1);
    QCOMPARE(rows.size(), 2);
    // Both documents carry the payments of document 1, the value passed in.
    for (const QJsonValue &row : rows)
        QCOMPARE(row.toObject().value(QStringLiteral("payment")).toArray().size(), 2);
    // QJsonObject keeps its keys sorted, which matches sort_keys in the script.
    QCOMPARE(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)),
             expected(QStringLiteral("document"), QStringLiteral("type"), 1, QStringLiteral("payment")));
}

void TestTableJSON::properties()
{
    TableJSON json;
    QSignalSpy tables(&json, &TableJSON::tableChanged);
    QSignalSpy children(&json, &TableJSON::childTablesChanged);
    // Set once through the property system and once through the setter; the equal second value
    // must not signal again.
    json.setProperty("table", QStringLiteral("document"));
    json.setTable(QStringLiteral("document"));
    QCOMPARE(tables.count(), 1);
    // The trailing comma makes a third, empty entry, which must be kept in the property as
    // written.
    json.setChildTables(QStringLiteral("payment,document_item:stavke,"));
    json.setChildTables(QStringLiteral("payment,document_item:stavke,"));
    QCOMPARE(children.count(), 1);
    QCOMPARE(json.property("childTables").toString(), QStringLiteral("payment,document_item:stavke,"));

    // The empty last entry fails alone, under the empty key.
    LogCapture log;
    log.setQuiet(true);
    const QJsonObject row = json.jsonArrayWhere(QStringLiteral("id"), 1).first().toObject();
    QCOMPARE(row.value(QString()).toArray(), QJsonArray());
    QCOMPARE(row.value(QStringLiteral("payment")).toArray().size(), 2);
    QCOMPARE(row.value(QStringLiteral("stavke")).toArray().size(), 2);
    QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("Unknown table")));
}

void TestTableJSON::unsafeNamesAreRefused()
{
    LogCapture log;
    log.setQuiet(true);
    TableJSON json;
    // The object's name is what the log is searched for further down.
    json.setObjectName(QStringLiteral("export"));
    // The four selected numbers match document's four columns, so pasted into the query the union
    // would be valid SQL and add rows.
    json.setTable(QStringLiteral("document where 1=1 union select 1,2,3,4 from payment --"));
    QCOMPARE(json.recordToJSON(1), QStringLiteral("[]"));
    json.setTable(QStringLiteral("document"));
    // As SQL this would read id = 1 or 1 = 0, which is true for document 1, so an empty array
    // shows that the field name was refused.
    QCOMPARE(json.jsonArrayWhere(QStringLiteral("id = 1 or 1"), 0), QJsonArray());
    QCOMPARE(json.jsonArrayWhere(QStringLiteral("nope"), 1), QJsonArray());
    // One message for each refused call: the table, the field holding an expression, and the
    // unknown field.
    QCOMPARE(log.count(QtCriticalMsg, QStringLiteral("export")), 3);
    json.setChildTables(QStringLiteral("payment; DROP TABLE payment"));
    // The result is not looked at; what counts is that the payment table is still there
    // afterwards.
    json.recordToJSON(1);
    QVERIFY(Baza::instance()->database().tables().contains(QStringLiteral("payment")));
}

QTEST_MAIN(TestTableJSON)
#include "tst_tablejson.moc"
