/*
 * Checks the list from which a record is chosen: which columns it shows, how its text filter
 * searches, how typed cells reach the database and when it emits signals. A table name gives the
 * form the model that Baza keeps for that table, so forms on one table share rows and filter. The
 * filter field decides both the second visible column and the column searched. Many cases run once
 * per engine, and the database is read back apart from the model to tell what was really stored.
 */
#include "AdminDbFixture.h"
#include "AdminTestHelpers.h"
#include "LogCapture.h"

#include "Baza.h"
#include "RecordSelectForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlRelationalTableModel>
#include <QTableView>
#include <QtTest>

class TestRecordSelect : public QObject
{
    Q_OBJECT

private:
    static QStringList visibleColumns(RecordSelectForm &form)
    {
        // The model carries all the columns of the table; the form narrows the list by hiding some
        // in the view, so the view has to be asked.
        auto *view = form.findChild<QTableView *>(QStringLiteral("table"));
        QStringList fields;
        for (int i = 0; i < form.model()->columnCount(); ++i)
            if (!view->isColumnHidden(i))
                fields << form.model()->record().fieldName(i);
        return fields;
    }

    // Types into one cell of the list as a person does and confirms with
    // Enter; false when no editor opened.
    static bool typeIntoCell(RecordSelectForm &form, const QModelIndex &index, const QString &text)
    {
        auto *view = form.findChild<QTableView *>(QStringLiteral("table"));
        view->setCurrentIndex(index);
        view->edit(index);
        // An item view puts its open editor under the viewport. Searching there keeps the form's
        // own filter line, also a QLineEdit, out of the result.
        auto *editor = view->viewport()->findChild<QLineEdit *>();
        if (!editor)
            return false;
        editor->setText(text);
        // setText() changes only the editor; the Return key is what makes the delegate commit the
        // text to the model and close.
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits the editor by a queued call; the closed editor
        // goes for good, so that the next edit finds its own.
        QCoreApplication::processEvents();
        // processEvents() leaves deferred deletions pending, so they are delivered by a call of
        // their own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    }

private slots:
    // A cell edited in the list is read by its column's type: a decimal
    // comma gives a number; a word is written nowhere and the line under
    // the list says why.
    void cellEditsAreTyped_data() { AdminDbFixture::addEngineRows(); }
    // Goes through the real editor and not through setData() from the test, because the reading of
    // the typed text and the line that explains a refusal are both under test.
    void cellEditsAreTyped()
    {
        ADMIN_FIXTURE(db);
        RecordSelectForm form(nullptr);
        form.setTableName(QStringLiteral("item"));
        // The list shows only id and the filter field, so price must be the filter field before a
        // person could type into it.
        form.setFilterField(QStringLiteral("price"));
        // A child widget counts as visible only when its parents are shown; without this the
        // refusal line could never pass the check further down.
        form.show();
        QSqlRelationalTableModel *model = form.model();
        const int price = model->fieldIndex(QStringLiteral("price"));
        const int row = columnValues(model, QStringLiteral("id")).indexOf(QStringLiteral("1"));
        auto *refusal = form.findChild<QLabel *>(QStringLiteral("refusal"));

        QVERIFY(typeIntoCell(form, model->index(row, price), QStringLiteral("2,75")));
        QVERIFY2(model->submit(), qPrintable(model->lastError().text()));
        // The typed "2,75" arrives as the number 2.75, and the accepted edit leaves no refusal on
        // the form.
        QCOMPARE(db.clientRows(QStringLiteral("SELECT price FROM item WHERE id = 1")), QStringList({"2.75"}));
        QVERIFY(!refusal->isVisible());

        // The row is looked up again by id, so that the number found before the submit is not
        // relied on after it.
        const int kafa = columnValues(model, QStringLiteral("id")).indexOf(QStringLiteral("1"));
        QVERIFY(typeIntoCell(form, model->index(kafa, price), QStringLiteral("2,7x")));
        QVERIFY(refusal->isVisible());
        QVERIFY2(refusal->text().contains(QStringLiteral("\"2,7x\" nije broj")), qPrintable(refusal->text()));
        // The refused text never became a pending change. The submit that follows therefore
        // succeeds with nothing to write, and the price is still 2.75.
        QVERIFY(!model->isDirty());
        QVERIFY(model->submit());
        QCOMPARE(db.clientRows(QStringLiteral("SELECT price FROM item WHERE id = 1")), QStringList({"2.75"}));
    }

    void listShowsIdAndFilterField_data() { AdminDbFixture::addEngineRows(); }
    void listShowsIdAndFilterField()
    {
        ADMIN_FIXTURE(db);
        RecordSelectForm form(nullptr);
        QSignalSpy named(&form, &RecordSelectForm::tableNameChanged);
        form.setTableName(QStringLiteral("item"));
        // The spy was set up before the first table name, so this one signal belongs to that call.
        QCOMPARE(named.count(), 1);
        QCOMPARE(form.model(), Baza::instance()->relationalTableModel(QStringLiteral("item")));
        // Before a filter field is chosen, name plays that part. Choosing price swaps the second
        // column and leaves id in place.
        QCOMPARE(visibleColumns(form), QStringList({"id", "name"}));
        QCOMPARE(form.model()->rowCount(), 10);

        form.setFilterField(QStringLiteral("price"));
        QCOMPARE(visibleColumns(form), QStringList({"id", "price"}));

        RecordSelectForm history(nullptr);
        history.setTableName(QStringLiteral("item_history"));
        // For this table the default filter field adds no column, and id stands alone.
        QCOMPARE(visibleColumns(history), QStringList({"id"}));
    }

    void filterFindsLiteralText_data()
    {
        // The names column holds the items a text must find, so an empty list means no match at
        // all.
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        for (int engine : {int(AdminDbFixture::Sqlite), int(AdminDbFixture::Mysql)}) {
            const char *e = engine == AdminDbFixture::Sqlite ? "sqlite" : "mysql";
            // A match may lie anywhere inside the name: "af" finds "Kafa".
            QTest::addRow("%s plain", e) << engine << "af" << QStringList({"Kafa"});
            // Taken as a wildcard, the percent sign would let this text find "50 popust" too, an
            // item the fixture also has. Only the name with a real percent sign is expected. The
            // underscore row does the same for the wildcard that stands for one character.
            QTest::addRow("%s percent", e) << engine << "50%" << QStringList({"50% popust"});
            QTest::addRow("%s underscore", e) << engine << "a_b" << QStringList({"a_b"});
            QTest::addRow("%s quotes", e) << engine << "'n'" << QStringList({"Rock'n'roll"});
            QTest::addRow("%s quote and percent", e) << engine << "O'Brien 10%" << QStringList({"O'Brien 10%"});
            // The quotes must stay part of the searched text. If they ended the string in the
            // condition, the OR would hold for every row and the whole table would come back
            // instead of nothing.
            QTest::addRow("%s injection", e) << engine << "x' OR '1'='1" << QStringList();
            QTest::addRow("%s escape char", e) << engine << "!" << QStringList();
        }
    }
    void filterFindsLiteralText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        ADMIN_FIXTURE(db);
        RecordSelectForm form(nullptr);
        form.setTableName(QStringLiteral("item"));
        QSignalSpy filtered(&form, &RecordSelectForm::filterChanged);
        form.findChild<QLineEdit *>(QStringLiteral("filter"))->setText(text);
        // The text set in the line must reach the form as exactly one filter change, not one for
        // the line and another for the form.
        QCOMPARE(filtered.count(), 1);
        QCOMPARE(form.filter(), text);
        QCOMPARE(sorted(columnValues(form.model(), QStringLiteral("name"))), sorted(names));
        // The table itself is untouched by the search.
        QCOMPARE(db.clientRows(QStringLiteral("SELECT COUNT(*) FROM item")), QStringList({"10"}));
    }

    void erasedFilterHidesNullRows_data() { AdminDbFixture::addEngineRows(); }
    // Follows the 10 items through the filter: all 10 at first, 1 for "Kafa", 9 once the text is
    // erased. Erasing does not bring back the unfiltered list, because a condition that accepts
    // any text is still not true for NULL in SQL.
    void erasedFilterHidesNullRows()
    {
        ADMIN_FIXTURE(db);
        RecordSelectForm form(nullptr);
        form.setTableName(QStringLiteral("item"));
        // columnValues() gives the word NULL for a missing name, which tells it apart from an
        // empty one.
        QVERIFY(columnValues(form.model(), QStringLiteral("name")).contains(QStringLiteral("NULL")));
        auto *line = form.findChild<QLineEdit *>(QStringLiteral("filter"));
        line->setText(QStringLiteral("Kafa"));
        QCOMPARE(form.model()->rowCount(), 1);
        line->clear();
        const QStringList names = columnValues(form.model(), QStringLiteral("name"));
        QCOMPARE(names.size(), 9);
        QVERIFY(!names.contains(QStringLiteral("NULL")));

        // A new filter field empties the text; an empty text keeps the filter.
        line->setText(QStringLiteral("Kafa"));
        form.setFilterField(QStringLiteral("price"));
        QCOMPARE(line->text(), QString());
        QCOMPARE(form.filter(), QString());
        // With price as the field all 10 rows are back, the one without a name included.
        QCOMPARE(form.model()->rowCount(), 10);
    }

    void sharedModelFiltersEveryView_data() { AdminDbFixture::addEngineRows(); }
    void sharedModelFiltersEveryView()
    {
        ADMIN_FIXTURE(db);
        RecordSelectForm first(nullptr);
        RecordSelectForm second(nullptr);
        first.setTableName(QStringLiteral("item"));
        second.setTableName(QStringLiteral("item"));
        // Both forms hold the same model object, so the filter set through the first is seen
        // through the second without any signal between the forms.
        QCOMPARE(first.model(), second.model());
        first.setFilter(QStringLiteral("popust"));
        QCOMPARE(sorted(columnValues(second.model(), QStringLiteral("name"))), QStringList({"50 popust", "50% popust"}));
    }

    void repeatedValuesEmitNothing()
    {
        AdminDbFixture db(AdminDbFixture::Sqlite);
        QVERIFY(db.isValid());
        RecordSelectForm form(nullptr);
        form.setTableName(QStringLiteral("item"));
        // The spies are created after the first setTableName(), so its signal is not counted and
        // each later call repeats a value the form already has.
        QSignalSpy named(&form, &RecordSelectForm::tableNameChanged);
        QSignalSpy filtered(&form, &RecordSelectForm::filterChanged);
        QSignalSpy field(&form, &RecordSelectForm::filterFieldChanged);
        QSignalSpy current(&form, &RecordSelectForm::currentRowChanged);
        form.setTableName(QStringLiteral("item"));
        form.setFilter(QString());
        // The field is "name" from the start, so setting it is a repeat as well.
        form.setFilterField(QStringLiteral("name"));
        const QModelIndex index = form.model()->index(2, 0);
        form.setCurrentRow(index);
        form.setCurrentRow(index);
        QCOMPARE(named.count(), 0);
        QCOMPARE(filtered.count(), 0);
        QCOMPARE(field.count(), 0);
        // Two calls with one index count as one change, and the view's current index follows the
        // form.
        QCOMPARE(current.count(), 1);
        QCOMPARE(form.findChild<QTableView *>(QStringLiteral("table"))->currentIndex(), index);

        // A click in the list reaches the form through the selection model.
        auto *view = form.findChild<QTableView *>(QStringLiteral("table"));
        // The opposite direction: the view moves first and the form must report it. The count goes
        // from 1 to 2, and the form's current row becomes 4.
        view->setCurrentIndex(form.model()->index(4, 1));
        QCOMPARE(current.count(), 2);
        QCOMPARE(form.currentRow().row(), 4);
    }

    void unknownTableIsLogged()
    {
        AdminDbFixture db(AdminDbFixture::Sqlite);
        QVERIFY(db.isValid());
        LogCapture log;
        RecordSelectForm form(nullptr);
        form.setObjectName(QStringLiteral("lista"));
        QSignalSpy named(&form, &RecordSelectForm::tableNameChanged);
        form.setTableName(QStringLiteral("nema_je"));
        // The log text begins with the form's object name, which is why the test sets one.
        QVERIFY2(log.contains(QtCriticalMsg, QStringLiteral("lista Greska izbora tabele nema_je")), qPrintable(log.dump()));
        QCOMPARE(named.count(), 0);
        // The form still has a model after the failure, only without rows, so callers can go on
        // asking it.
        QCOMPARE(form.model()->rowCount(), 0);
        // Typing into a list without rows or columns changes nothing.
        form.setFilter(QStringLiteral("x"));
        QCOMPARE(form.model()->rowCount(), 0);
    }
};

QTEST_MAIN(TestRecordSelect)
#include "tst_recordselect.moc"
