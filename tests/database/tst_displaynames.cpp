/*
 * Checks the names shown for tables, fields and field values in English and Serbian, and the
 * shared relational models that carry those names in their headers. Each lookup goes through Baza
 * and follows the translator installed in the application, so a test installs the Serbian
 * catalogue when it wants Serbian and cleanup() takes it out again. initTestCase() has to load
 * that catalogue first. The models live in the static Baza::relationalModels, which outlives a
 * test and is emptied through forgetModels().
 */
#include "Baza.h"
#include "DbFixture.h"
#include "TestEnv.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTranslator>
#include <QSqlError>
#include <QtTest>

class TestDisplayNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void names_data();
    void names();
    void headersOfAnyModel();
    void sharedModelWithRelations_data() { DbFixture::addEngineRows(); }
    void sharedModelWithRelations();

private:
    // Static, so that the scope guard in sharedModelWithRelations() can take it as a plain
    // function.
    static void forgetModels();
    QTemporaryDir m_dir;
    QTranslator m_serbian;
};

void TestDisplayNames::initTestCase()
{
    // The catalogue as lrelease compiles it from the source tree.
    const QString qm = m_dir.filePath(QStringLiteral("sr-Latn-ME.qm"));
    // Starts as a failure, so only an exit code really written by the run can pass the check.
    int code = -1;
    TestEnv::run(QStringLiteral("lrelease"),
                 {TestEnv::sourceFile(QStringLiteral("translation/sr-Latn-ME.ts")), QStringLiteral("-qm"), qm},
                 {}, &code);
    QCOMPARE(code, 0);
    QVERIFY(m_serbian.load(qm));
}

// Runs after each data row too. A catalogue left installed would make the next row's English
// comparison see Serbian text.
void TestDisplayNames::cleanup()
{
    QCoreApplication::removeTranslator(&m_serbian);
    forgetModels();
}

void TestDisplayNames::forgetModels()
{
    // qDeleteAll() frees the models but leaves their pointers in the container, so clear() must
    // follow or the next lookup would meet dangling entries.
    qDeleteAll(Baza::relationalModels);
    Baza::relationalModels.clear();
}

void TestDisplayNames::names_data()
{
    // names() fetches these columns by name and type. The length of args depends on kind: a table,
    // then a field, then a value.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("serbian");

    auto row = [](const char *name, const char *kind, QStringList args, const QString &en, const QString &sr) {
        QTest::newRow(name) << QString::fromLatin1(kind) << args << en << sr;
    };
    row("table item", "table", {"item"}, "Item", "Artikli");
    row("table collection", "table", {"collection"}, "Item Group", "Vrste Artikala");
    row("history companion", "table", {"item_history"}, "Item [History]", "Artikli [Istorija]");
    // Each known suffix becomes its own bracketed word, in the order it stands in the name:
    // subject, then graph, then history.
    row("stacked suffixes", "table", {"subject_graph_history"}, "Subject [Graph] [History]", "Subjekti [Relacije] [Istorija]");
    row("translation companion", "table", {"tax_translation"}, "Tax [Translation]", "Porezi [Prevod]");
    row("unknown table", "table", {"widget"}, "widget", "widget");
    // The base name has no translation and stays as it is, while its suffix is still translated.
    row("unknown companion", "table", {"widget_property"}, "widget [Property]", "widget [Osobine]");
    row("case matters", "table", {"Item"}, "Item", "Item");
    row("item name", "field", {"item", "name"}, "Name", "Naziv");
    row("user name", "field", {"user", "name"}, "Name", "Korisnik");
    row("subject name", "field", {"subject", "name"}, "Name", "Subjekat");
    row("language name", "field", {"language", "name"}, "Name", "Jezik");
    // A name that is not known for its table comes back unchanged in both languages.
    row("unknown field", "field", {"item", "unit"}, "unit", "unit");
    row("unknown table field", "field", {"widget", "name"}, "name", "name");
    row("field case matters", "field", {"item", "Name"}, "Name", "Name");
    row("crud commit", "field", {"crud", "commit"}, "Commit", "Potvr");
    // The same text is expected twice: installing the catalogue must leave this label alone.
    row("untranslated flags", "field", {"user", "flags"}, "Flags", "Flags");
    row("card pin", "field", {"card", "pin"}, "PIN", "PIN");
    row("good", "value", {"item", "type", "good"}, "Good", "Roba");
    row("service", "value", {"item", "type", "service"}, "Service", "Servis");
    row("other value", "value", {"item", "type", "other"}, "other", "other");
    // The value "good" has a display name only as item.type. Under another table the raw value
    // comes back.
    row("other table", "value", {"tax", "type", "good"}, "good", "good");
}

void TestDisplayNames::names()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, args);
    QFETCH(QString, english);
    QFETCH(QString, serbian);

    Baza *baza = Baza::instance();
    // Called once before and once after the catalogue is installed, so the lookup has to happen at
    // call time. A name remembered from the first call would fail the Serbian comparison.
    auto name = [&] {
        if (kind == QLatin1String("table"))
            return baza->trTableName(args.value(0));
        if (kind == QLatin1String("field"))
            return baza->trFieldName(args.value(0), args.value(1));
        return baza->trFieldValue(args.value(0), args.value(1), args.value(2));
    };
    QCOMPARE(name(), english);
    QVERIFY(QCoreApplication::installTranslator(&m_serbian));
    QCOMPARE(name(), serbian);
}

void TestDisplayNames::headersOfAnyModel()
{
    QVERIFY(QCoreApplication::installTranslator(&m_serbian));
    // No rows are needed, since only the three column headers are read and replaced.
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("name"), QStringLiteral("price"), QStringLiteral("unit")});
    // The header texts serve as field names of the given table: "price" becomes "Cijena", and
    // "unit", which has no translation, stays.
    Baza::translateFieldColumn(&model, QStringLiteral("item"));
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Naziv"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Cijena"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("unit"));
}

void TestDisplayNames::sharedModelWithRelations()
{
    // The fixture is declared before the scope guard below, so the guard runs first on the way
    // out, also when a failed check returns early. Leaving the models to cleanup() would free them
    // after the fixture.
    ENGINE_FIXTURE(fx);
    // The models go before the connection they use.
    const auto forget = qScopeGuard(&TestDisplayNames::forgetModels);
    const bool mysql = fx.engine() == DbFixture::Mysql;
    QSqlQuery q(fx.db());
    const QString engine = mysql ? QStringLiteral(" ENGINE=InnoDB") : QString();
    const QString key = mysql ? QStringLiteral("INTEGER PRIMARY KEY AUTO_INCREMENT") : QStringLiteral("INTEGER PRIMARY KEY");
    // The program's schema has an item table of its own; this test builds
    // a smaller one in its place.
    if (mysql)
        QVERIFY(q.exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 0")));
    // MySQL refuses to drop a table that another table's foreign key refers to, so the checks are
    // off for this one statement and on again before the new tables are made.
    QVERIFY2(q.exec(QStringLiteral("DROP TABLE IF EXISTS item")), qPrintable(q.lastError().text()));
    if (mysql)
        QVERIFY(q.exec(QStringLiteral("SET FOREIGN_KEY_CHECKS = 1")));
    QVERIFY2(q.exec(QStringLiteral("CREATE TABLE collection (id %1, name VARCHAR(40))%2").arg(key, engine)), qPrintable(q.lastError().text()));
    // parent_id has no table "parent": no relation on either engine.
    const QString fk = mysql ? QStringLiteral(", FOREIGN KEY (collection_id) REFERENCES collection(id)") : QString();
    // Only the MySQL table declares a foreign key. On SQLite the relation expected below has to be
    // found without one.
    QVERIFY2(q.exec(QStringLiteral("CREATE TABLE item (id %1, name VARCHAR(40), collection_id INTEGER NULL, parent_id INTEGER NULL%2)%3")
                        .arg(key, fk, engine)), qPrintable(q.lastError().text()));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO collection (id, name) VALUES (1, 'Pića'), (2, 'Hrana')")));
    // The rows cover a group with a parent value, a group without one, and no group at all. The
    // last would vanish under an inner join.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO item (id, name, collection_id, parent_id) VALUES (1, 'Kafa', 1, 7), (2, 'Sendvič', 2, NULL), (3, 'Bez grupe', NULL, NULL)")));

    QVERIFY(QCoreApplication::installTranslator(&m_serbian));
    Baza *baza = Baza::instance();
    QSqlRelationalTableModel *model = baza->relationalTableModel(QStringLiteral("item"));
    QVERIFY(model);
    QVERIFY2(!model->lastError().isValid(), qPrintable(model->lastError().text()));
    // A relation column reports the referenced name once loaded, so the
    // indexes come from the table itself.
    const QSqlRecord columns = fx.db().record(QStringLiteral("item"));
    const int collection = columns.indexOf(QStringLiteral("collection_id"));
    const int parent = columns.indexOf(QStringLiteral("parent_id"));
    // indexOf() gives -1 for a missing column, and 0 is the id, so both must be above zero before
    // they are used as indexes.
    QVERIFY(collection > 0 && parent > 0);
    QVERIFY(model->relation(collection).isValid());
    QCOMPARE(model->relation(collection).tableName(), QStringLiteral("collection"));
    QCOMPARE(model->relation(collection).indexColumn(), QStringLiteral("id"));
    QCOMPARE(model->relation(collection).displayColumn(), QStringLiteral("name"));
    QVERIFY(!model->relation(parent).isValid());
    QCOMPARE(model->headerData(columns.indexOf(QStringLiteral("name")), Qt::Horizontal).toString(), QStringLiteral("Naziv"));

    // Left join: the row without a group stays visible.
    QCOMPARE(model->rowCount(), 3);
    // Sorted before comparing, so the test does not depend on the order in which the engine
    // returns the rows. The empty name of the third row sorts first.
    QStringList groups;
    for (int row = 0; row < model->rowCount(); ++row)
        groups << model->index(row, collection).data().toString();
    groups.sort();
    QCOMPARE(groups, (QStringList{QString(), QStringLiteral("Hrana"), QStringLiteral("Pića")}));

    // A second caller gets the same model as the first left it, not reloaded.
    fx.clientRows(QStringLiteral("INSERT INTO item (id, name) VALUES (4, 'Novo');"));
    QCOMPARE(fx.clientRows(QStringLiteral("SELECT COUNT(*) FROM item;")).last(), QStringLiteral("4"));
    // The column is qualified because the join brings in collection, which has an id too. Setting
    // a filter on a loaded model selects again at once, leaving items 1 and 2. A second call that
    // reset the filter would show 4 rows instead of 2.
    model->setFilter(QStringLiteral("item.id < 3"));
    QCOMPARE(baza->relationalTableModel(QStringLiteral("item")), model);
    QCOMPARE(model->rowCount(), 2);
    // Both calls share one entry; a second one would mean a model was built again for the same
    // table.
    QCOMPARE(Baza::relationalModels.size(), 1);
}

QTEST_MAIN(TestDisplayNames)
#include "tst_displaynames.moc"
