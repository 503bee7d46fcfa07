/*
 * Checks how SqlCondition objects turn into WHERE text with ? placeholders and a matching list of
 * values, first as plain strings for SQLite and MySQL, then by running them against a filled
 * table. toSql() and bindValues() are two halves of one result: the text is prepared first, then
 * the values are bound in the order of its placeholders. An empty condition stands for true and
 * renders to no text, so a caller adds WHERE only when there is some. The last test covers
 * sqlQuery() on the main thread and on a worker.
 */
#include "Baza.h"
#include "DbFixture.h"
#include "LogCapture.h"
#include "SqlCondition.h"

#include <QSqlError>
#include <QtTest>

namespace {

// Binds the condition to a query that is never executed and reads the values back, so no table is
// needed. boundValues() gives a map in key order, which for lists as short as these is the order
// of binding.
QVariantList boundValues(const SqlCondition &c, const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1"));
    c.bindValues(q);
    return q.boundValues().values();
}

} // namespace

class TestSqlCondition : public QObject
{
    Q_OBJECT

private slots:
    void renders_data()
    {
        QTest::addColumn<SqlCondition>("condition");
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("mysql");
        QTest::addColumn<QVariantList>("values");

        const SqlCondition a("a", SqlCondition::Equal, 1);
        const SqlCondition b("b", SqlCondition::NotEqual, "x");
        const SqlCondition c("c", SqlCondition::Greater, 2.5);
        QTest::newRow("equal") << a << "a = ?" << "a = ?" << QVariantList{1};
        QTest::newRow("notEqual") << b << "b != ?" << "b != ?" << QVariantList{"x"};
        QTest::newRow("greater") << c << "c > ?" << "c > ?" << QVariantList{2.5};
        QTest::newRow("less") << SqlCondition("d", SqlCondition::Less, 3) << "d < ?" << "d < ?" << QVariantList{3};
        QTest::newRow("greaterOrEqual") << SqlCondition("d", SqlCondition::GreaterOrEqual, 3) << "d >= ?" << "d >= ?" << QVariantList{3};
        QTest::newRow("lessOrEqual") << SqlCondition("d", SqlCondition::LessOrEqual, 3) << "d <= ?" << "d <= ?" << QVariantList{3};
        // The wildcard goes into the bound value, not into the text: ab becomes ab%. SQLite has no
        // escape character for LIKE unless one is named, hence ESCAPE, while MySQL takes the
        // backslash by default.
        QTest::newRow("startsWith") << SqlCondition("n", SqlCondition::StartsWith, "ab") << "n LIKE ? ESCAPE '\\'" << "n LIKE ?" << QVariantList{"ab%"};
        QTest::newRow("endsWith") << SqlCondition("n", SqlCondition::EndsWith, "ab") << "n LIKE ? ESCAPE '\\'" << "n LIKE ?" << QVariantList{"%ab"};
        // Wildcards inside the search text are escaped, so 50%_off is bound as %50\%\_off% and
        // just the outer two percent signs match freely. The literals here double each backslash
        // for C++.
        QTest::newRow("contains") << SqlCondition("name", SqlCondition::Contains, "50%_off") << "name LIKE ? ESCAPE '\\'" << "name LIKE ?"
                                  << QVariantList{"%50\\%\\_off%"};
        QTest::newRow("notContains") << !SqlCondition("name", SqlCondition::Contains, "50%_off") << "name NOT LIKE ? ESCAPE '\\'"
                                     << "name NOT LIKE ?" << QVariantList{"%50\\%\\_off%"};
        QTest::newRow("backslashKept") << SqlCondition("n", SqlCondition::StartsWith, "a\\b") << "n LIKE ? ESCAPE '\\'" << "n LIKE ?"
                                       << QVariantList{"a\\b%"};
        QTest::newRow("in") << SqlCondition("id", SqlCondition::In, QVariantList{3, 5, 8}) << "id IN (?, ?, ?)" << "id IN (?, ?, ?)"
                            << QVariantList{3, 5, 8};
        QTest::newRow("notIn") << !SqlCondition("id", SqlCondition::In, QVariantList{3, 5, 8}) << "id NOT IN (?, ?, ?)"
                               << "id NOT IN (?, ?, ?)" << QVariantList{3, 5, 8};
        QTest::newRow("emptyIn") << SqlCondition("id", SqlCondition::In, QVariantList{}) << "id IN ()" << "id IN ()" << QVariantList{};
        // The null test puts its value into the text: true gives IS NULL, with no placeholder and
        // nothing to bind.
        QTest::newRow("isNull") << SqlCondition("code", SqlCondition::IsNull, true) << "code IS NULL" << "code IS NULL" << QVariantList{};
        QTest::newRow("notNull") << !SqlCondition("code", SqlCondition::IsNull, true) << "code IS NOT NULL" << "code IS NOT NULL"
                                 << QVariantList{};
        // Negating a comparison swaps the operator instead of adding NOT, and the boundary changes
        // sides: 10 fails price > 10 and passes price <= 10.
        QTest::newRow("negatedGreater") << !SqlCondition("price", SqlCondition::Greater, 10) << "price <= ?" << "price <= ?"
                                        << QVariantList{10};
        QTest::newRow("negatedLess") << !SqlCondition("p", SqlCondition::Less, 1) << "p >= ?" << "p >= ?" << QVariantList{1};
        QTest::newRow("negatedEqual") << !a << "a != ?" << "a != ?" << QVariantList{1};
        // A group nested in another gets parentheses, even where both join with AND; the outermost
        // group gets none. Values follow the text from left to right.
        QTest::newRow("and") << ((a && b) && c) << "(a = ? AND b != ?) AND c > ?" << "(a = ? AND b != ?) AND c > ?"
                             << QVariantList{1, "x", 2.5};
        QTest::newRow("orNested") << (a || (b && c)) << "a = ? OR (b != ? AND c > ?)" << "a = ? OR (b != ? AND c > ?)"
                                  << QVariantList{1, "x", 2.5};
        QTest::newRow("notGroup") << !(a && b) << "NOT (a = ? AND b != ?)" << "NOT (a = ? AND b != ?)" << QVariantList{1, "x"};
        QTest::newRow("empty") << SqlCondition() << "" << "" << QVariantList{};
        // An operator number the class does not know renders as nothing, and its value 1 is not
        // bound either, so text and values stay in step.
        QTest::newRow("unknownOp") << SqlCondition("x", 12, 1) << "" << "" << QVariantList{};
    }

    void renders()
    {
        QFETCH(SqlCondition, condition);
        QFETCH(QString, sqlite);
        QFETCH(QString, mysql);
        QFETCH(QVariantList, values);
        // These connections are never opened; they tell toSql() which dialect to write. The names
        // repeat for each row, and addDatabase() replaces an earlier connection of the same name.
        const QSqlDatabase lite = QSqlDatabase::addDatabase("QSQLITE", "render-sqlite");
        const QSqlDatabase my = QSqlDatabase::addDatabase("QMYSQL", "render-mysql");
        QCOMPARE(condition.toSql(lite), sqlite);
        QCOMPARE(condition.toSql(my), mysql);
        QCOMPARE(boundValues(condition, lite), values);
    }

    void constantsFold()
    {
        const SqlCondition empty;
        const SqlCondition none = !empty;
        const SqlCondition x("x", SqlCondition::Equal, 1);
        QVERIFY(empty.isAlwaysTrue());
        QVERIFY(none.isAlwaysFalse());
        QVERIFY((!none).isAlwaysTrue());
        const QSqlDatabase lite = QSqlDatabase::addDatabase("QSQLITE", "fold");
        // The false condition has to produce text: an empty string would mean no WHERE and so
        // select all rows.
        QVERIFY(!none.toSql(lite).isEmpty());
        QVERIFY(boundValues(none, lite).isEmpty());

        // In an AND, true drops out and false decides the result; in an OR it is the other way
        // round. A dropped constant leaves x = ? without parentheses.
        QCOMPARE((empty && x).toSql(lite), QString("x = ?"));
        QCOMPARE((x && empty).toSql(lite), QString("x = ?"));
        QVERIFY((none && x).isAlwaysFalse());
        QVERIFY((x && none).isAlwaysFalse());
        QVERIFY((empty || x).isAlwaysTrue());
        QVERIFY((x || empty).isAlwaysTrue());
        QCOMPARE((none || x).toSql(lite), QString("x = ?"));
        QCOMPARE((x || none).toSql(lite), QString("x = ?"));
        // A copy is independent of its source.
        SqlCondition copy = x;
        copy = copy && SqlCondition("y", SqlCondition::Equal, 2);
        QCOMPARE(x.toSql(lite), QString("x = ?"));
    }

    // Runs conditions against real rows: LIKE escaping, the false condition,
    // lists and null tests select the same rows on both engines.
    void selectsRows_data() { DbFixture::addEngineRows(); }
    void selectsRows()
    {
        ENGINE_FIXTURE(fx);
        QSqlQuery q = sqlQuery(fx.db());
        QVERIFY2(q.exec("CREATE TABLE cond_item (id INT PRIMARY KEY, name VARCHAR(40), code VARCHAR(10))"), qPrintable(q.lastError().text()));
        // Row 2 would also match 50%_off if the wildcards were not escaped, with % taking x and _
        // taking y. The SQL holds two backslashes in row 3, which MySQL by default reads as one
        // and SQLite keeps as two.
        QVERIFY(q.exec("INSERT INTO cond_item VALUES (1, 'akcija 50%_off danas', 'A'), (2, '50xyoff', NULL), "
                       "(3, 'a\\\\b', 'C'), (4, 'nothing', 'D')"));
        auto ids = [&](const SqlCondition &c) {
            QSqlQuery s = sqlQuery(fx.db());
            const QString where = c.toSql(fx.db());
            s.prepare("SELECT id FROM cond_item" + (where.isEmpty() ? QString() : " WHERE " + where) + " ORDER BY id");
            c.bindValues(s);
            if (!execQuery(s))
                qWarning() << s.lastError().text();
            QList<int> r;
            while (s.next())
                r << s.value(0).toInt();
            return r;
        };
        QCOMPARE(ids(SqlCondition("name", SqlCondition::Contains, "50%_off")), QList<int>{1});
        QCOMPARE(ids(!SqlCondition("name", SqlCondition::Contains, "50%_off")), (QList<int>{2, 3, 4}));
        QCOMPARE(ids(SqlCondition("name", SqlCondition::StartsWith, "50")), QList<int>{2});
        QCOMPARE(ids(SqlCondition("id", SqlCondition::In, QVariantList{1, 4})), (QList<int>{1, 4}));
        QCOMPARE(ids(SqlCondition("code", SqlCondition::IsNull, true)), QList<int>{2});
        QCOMPARE(ids(!SqlCondition()), QList<int>{});
        QCOMPARE(ids(SqlCondition()), (QList<int>{1, 2, 3, 4}));
        // IsNull with false means IS NOT NULL, so its negation is IS NULL again: ids 2, 3 and 4
        // pass the first part and row 2 alone has no code.
        QCOMPARE(ids(SqlCondition("id", SqlCondition::Greater, 1) && !SqlCondition("code", SqlCondition::IsNull, false)), QList<int>{2});
    }

    void sqlQueryOnThreads()
    {
        DbFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        LogCapture log;
        QSqlQuery main = sqlQuery("SELECT COUNT(*) FROM sequence");
        QVERIFY(main.isActive());
        QCOMPARE(log.count("Invalid Database Connection"), 0);

        QSqlQuery failing = sqlQuery();
        // A missing table may be reported by prepare() or by the run, so either one failing is
        // accepted; execQuery() is called only when prepare() succeeded.
        QVERIFY(failing.prepare("SELECT * FROM no_such_table") == false || !execQuery(failing));
        QVERIFY(!failing.lastError().text().isEmpty());
        QCOMPARE(log.lines().size(), 0);

        bool withoutConnection = false;
        bool withConnection = false;
        QThread *worker = QThread::create([&] {
            QSqlQuery q = sqlQuery(QStringLiteral("SELECT 1"));
            withoutConnection = q.isActive();
            QSqlQuery own = sqlQuery(QStringLiteral("SELECT 1"), Baza::instance()->database());
            withConnection = own.isActive();
            // Closed on the worker itself, since a Qt SQL connection may be used only by the
            // thread that made it.
            Baza::instance()->closeThreadConnection();
        });
        worker->start();
        QVERIFY(worker->wait(30000));
        delete worker;
        // One complaint is expected from two queries: the one given no connection causes it, the
        // one given a connection from Baza adds none.
        QCOMPARE(log.count(QtCriticalMsg, "Invalid Database Connection 1 "), 1);
        // After the complaint the worker still never touches the main connection.
        QVERIFY(withoutConnection);
        QVERIFY(withConnection);
    }
};

QTEST_MAIN(TestSqlCondition)
#include "tst_sqlcondition.moc"
