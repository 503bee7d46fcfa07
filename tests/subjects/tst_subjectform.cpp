// The subject list form on both engines: every subject listed, the
// properties of the one clicked, and nothing ever written back.
#include "MasterFixture.h"
#include "SubjectForm.h"

#include <QLineEdit>
#include <QListView>
#include <QSqlTableModel>
#include <QTableView>
#include <QtTest>

namespace {

// The property of item 1 has the same key as those of subject 1, so "zuta" would turn up under
// Alfa if the form filtered by key without the table name.
const char *rows = "INSERT INTO subject (id, name, status) VALUES (1, 'Alfa', 'aktivan'), (2, 'Beta', 'deleted');"
                   "INSERT INTO property (`table`, `key`, name, value) VALUES "
                   "('subject', 1, 'boja', 'plava'), ('subject', 1, 'rabat', '5'), "
                   "('subject', 2, 'boja', 'crvena'), ('item', 1, 'boja', 'zuta')";

// Reads the form through its views, so the tests see what a user sees. The casts in the model
// getters require that each view holds its QSqlTableModel directly; a proxy model in between would
// make them invalid.
struct Form
{
    SubjectForm form;
    QListView *subjects() { return form.findChild<QListView *>("subjects"); }
    QTableView *properties() { return form.findChild<QTableView *>("properties"); }
    QSqlTableModel *subjectModel() { return static_cast<QSqlTableModel *>(subjects()->model()); }
    QSqlTableModel *propertyModel() { return static_cast<QSqlTableModel *>(properties()->model()); }
    QStringList listed()
    {
        QStringList names;
        for (int row = 0; row < subjectModel()->rowCount(); ++row)
            names << subjects()->model()->index(row, subjects()->modelColumn()).data().toString();
        return names;
    }
    // The visible cells of the property table, "name=value" per row.
    QStringList shownProperties()
    {
        // Hidden columns are skipped, so a row with boja and plava visible gives "boja=plava". The
        // list is sorted, which keeps the comparison independent of the order in which the
        // database returns rows.
        QStringList shown;
        QSqlTableModel *model = propertyModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                if (!properties()->isColumnHidden(column))
                    cells << model->index(row, column).data().toString();
            shown << cells.join('=');
        }
        shown.sort();
        return shown;
    }
    void click(const QString &name)
    {
        const QModelIndexList found = subjectModel()->match(subjectModel()->index(0, subjects()->modelColumn()),
                                                            Qt::DisplayRole, name, 1, Qt::MatchExactly);
        // A failed check leaves this helper, not the test that called it; the test is marked as
        // failed but runs on.
        QVERIFY(!found.isEmpty());
        // The row has to be scrolled into view first, because the click goes to a position inside
        // the viewport.
        subjects()->scrollTo(found.first());
        QTest::mouseClick(subjects()->viewport(), Qt::LeftButton, {}, subjects()->visualRect(found.first()).center());
    }
};

} // namespace

// Both tests fill the tables before building the form and show it before clicking, since the
// clicks need laid-out views. A click on a subject is what loads its properties.
class TestSubjectForm : public QObject
{
    Q_OBJECT

private slots:
    void listsSubjectsAndTheirProperties_data() { DbFixture::addEngineRows(); }
    void listsSubjectsAndTheirProperties()
    {
        MASTER_FIXTURE(db);
        QVERIFY(db.exec(rows));
        Form f;
        f.form.resize(640, 480);
        f.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.form));
        QCOMPARE(f.form.windowTitle(), QStringLiteral("Form"));
        // Deleted subjects are listed too.
        QCOMPARE(f.listed(), (QStringList{"Alfa", "Beta"}));
        // Nothing has been clicked yet, so no properties may be shown.
        QCOMPARE(f.shownProperties(), QStringList());

        f.click("Alfa");
        QCOMPARE(f.shownProperties(), (QStringList{"boja=plava", "rabat=5"}));
        f.click("Beta");
        QCOMPARE(f.shownProperties(), QStringList{"boja=crvena"});
    }

    void nothingIsWrittenBack()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(rows));
        Form f;
        f.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.form));
        QCOMPARE(f.subjects()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(f.properties()->editTriggers(), QAbstractItemView::NoEditTriggers);

        f.click("Alfa");
        // The column is looked up by field name, so it does not depend on the column order. The
        // index is used again for setData() below, before the click on Beta replaces the rows.
        const QModelIndex value = f.propertyModel()->index(0, f.propertyModel()->fieldIndex("value"));
        QTest::mouseDClick(f.properties()->viewport(), Qt::LeftButton, {}, f.properties()->visualRect(value).center());
        // The usual editor for a text cell is a QLineEdit created as a child of the view, so
        // finding none means that the double click opened no editor.
        QVERIFY(f.properties()->findChildren<QLineEdit *>().isEmpty()); // no editor opened

        // Even a change that reaches a model some other way, followed by a
        // move to another row, stays out of the tables.
        f.subjectModel()->setData(f.subjectModel()->index(0, f.subjectModel()->fieldIndex("name")), "Promijenjeno");
        f.propertyModel()->setData(value, "promijenjeno");
        // Moving to another row is the moment at which a QSqlTableModel with its default edit
        // strategy submits pending changes.
        f.click("Beta");
        // Asks the tables and not the models, which might still hold the changed values.
        QCOMPARE(db.cli("SELECT name FROM subject ORDER BY id"), (QStringList{"Alfa", "Beta"}));
        QCOMPARE(db.cli("SELECT value FROM property WHERE `key` = 1 AND `table` = 'subject' ORDER BY id"),
                 (QStringList{"plava", "5"}));
    }
};

QTEST_MAIN(TestSubjectForm)
#include "tst_subjectform.moc"
