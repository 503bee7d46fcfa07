/*
 * Drives RecordEditForm as a user would: types into the editors its QDataWidgetMapper holds,
 * clicks its buttons, then reads the tables through the outside client, so a check rests on what
 * the database stored and not on what the model believes. Tests with a _data function build their
 * own fixture for each engine row, some on the small shop schema and some on the program's schema,
 * where forgetModels() runs first. Message boxes are modal, so an answer is queued with
 * DialogAnswerer before the click that opens the box, and pending() at 0 afterwards shows that the
 * box came up.
 */
#include "AdminDbFixture.h"
#include "AdminTestHelpers.h"
#include "LogCapture.h"

#include "AdminRight.h"
#include "AdminSql.h"
#include "Baza.h"
#include "DialogAnswerer.h"
#include "DbFixture.h"
#include "Record.h"
#include "RecordEditForm.h"
#include "StoredTime.h"
#include "TableAdministrationForm.h"
#include "TableAdministrationMenu.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QMessageBox>
#include <QTimer>
#include <QDataWidgetMapper>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlRelationalTableModel>
#include <QtTest>

// The private slots are the tests and the private statics above them are helpers. DialogAnswerer
// and Baza are reached as singletons and outlive a single test, so a test must use up or clear the
// answers it queues and compare counts with a value read beforehand.
class TestRecordEdit : public QObject
{
    Q_OBJECT

private:
    // Shared models and cached columns belong to the connection they were
    // made on.
    static void forgetModels()
    {
        // The models are deleted before the container is emptied, since clear() drops the pointers
        // without freeing what they point to. The column cache goes too: tables named item and tax
        // exist in both schemas used here, with different columns.
        qDeleteAll(Baza::relationalModels);
        Baza::relationalModels.clear();
        Record::clearColumnCache();
    }
    // The mapper is looked up on each call, so the result is the widget mapped now, also after
    // setModel() has replaced the editors. A column without a mapped widget gives null. The form
    // must already own a mapper.
    static QWidget *editor(RecordEditForm &form, int column)
    {
        return form.findChild<QDataWidgetMapper *>()->mappedWidgetAt(column);
    }
    // The cast gives null when the column has the other kind of editor, so line() and combo() also
    // serve as tests of which kind a column received.
    static QLineEdit *line(RecordEditForm &form, int column) { return qobject_cast<QLineEdit *>(editor(form, column)); }
    static QComboBox *combo(RecordEditForm &form, int column) { return qobject_cast<QComboBox *>(editor(form, column)); }
    // The button is found by its object name. Slots connected directly have finished when click()
    // returns, so the next line can check the result; if a slot opens a modal box, click() stays
    // inside the box's event loop until it is answered.
    static void click(RecordEditForm &form, const char *button)
    {
        form.findChild<QPushButton *>(QLatin1String(button))->click();
    }
    // Returns -1 when no row has the id. columnValues() fetches the remaining rows first, so a
    // record beyond the first batch is found as well. The row number holds until the model is
    // sorted or selected again.
    static int rowOfId(QSqlTableModel *model, int id)
    {
        const QStringList ids = columnValues(model, QStringLiteral("id"));
        return ids.indexOf(QString::number(id));
    }

    // item: id, name, collection_id (relation to collection), price
    static constexpr int collectionColumn = 2;

private slots:
    // QtTest calls this once before the first test, so the setting is in force for the whole
    // class. A test that expects a box queues an answer under that box's name.
    void initTestCase() { DialogAnswerer::instance()->setRejectUnanswered(true); }

    // QtTest calls the _data function before the test of the same name and then runs that test
    // once per row, which is how the same checks cover both engines.
    void editorsFollowRelations_data() { AdminDbFixture::addEngineRows(); }
    void editorsFollowRelations()
    {
        // The macro declares db in the test's own scope and leaves the test if the fixture is not
        // valid. Being declared before the form, the fixture is destroyed after it.
        ADMIN_FIXTURE(db);
        LogCapture log;
        RecordEditForm form;
        form.setModel(Baza::instance()->relationalTableModel(QStringLiteral("item")));
        // Columns 0, 1 and 3 are id, name and price, which relate to nothing and so get line
        // edits; column 2 is the relation and is checked separately as a combo box.
        for (int column : {0, 1, 3})
            QVERIFY2(line(form, column), qPrintable(QString::number(column)));
        QComboBox *collection = combo(form, collectionColumn);
        QVERIFY(collection);
        QStringList choices;
        for (int i = 0; i < collection->count(); ++i)
            choices << collection->itemText(i);
        // Sorted before comparing, because the order in which the combo box lists the collections
        // is not part of what is tested.
        QCOMPARE(sorted(choices), QStringList({"Hrana", "Pića"}));
        // The two counts work together: one warning names column 2, and one message of this kind
        // exists at any level, so no other column was given a combo box. The log has to be created
        // before setModel() to catch them.
        QCOMPARE(log.count(QtWarningMsg, QStringLiteral("kreiran combobox 2")), 1);
        QCOMPARE(log.count(QStringLiteral("kreiran combobox")), 1);

        RecordEditForm taxes;
        taxes.setModel(Baza::instance()->relationalTableModel(QStringLiteral("tax")));
        QCOMPARE(taxes.findChildren<QComboBox *>().size(), 0);
        for (int column : {0, 1, 2})
            QVERIFY(line(taxes, column) && line(taxes, column)->isEnabled() && !line(taxes, column)->isReadOnly());

        // A second model replaces the editors of the first.
        form.setModel(Baza::instance()->relationalTableModel(QStringLiteral("tax")));
        // No event loop runs between setModel() and these counts, so old editors merely scheduled
        // for deletion and still children of the form would be found here. Three line edits match
        // the three columns of tax.
        QCOMPARE(form.findChildren<QComboBox *>().size(), 0);
        QCOMPARE(form.findChildren<QLineEdit *>().size(), 3);
        // Column 3 was mapped to the item price a moment ago; null shows that the mapping itself
        // was replaced and not just the widgets.
        QVERIFY(!editor(form, 3));
        form.setCurrentRow(form.model()->index(0, 0));
        QCOMPARE(line(form, 1)->text(), QStringLiteral("PDV 21"));
    }

    void insertWritesEditors_data() { AdminDbFixture::addEngineRows(); }
    void insertWritesEditors()
    {
        ADMIN_FIXTURE(db);
        QSqlRelationalTableModel *model = Baza::instance()->relationalTableModel(QStringLiteral("item"));
        RecordEditForm form;
        form.setModel(model);
        // Changing the filter of a populated model selects again at once, leaving one row. The
        // table prefix ties id to item, because a relational model's SELECT joins the related
        // table as well.
        model->setFilter(QStringLiteral("item.id = 1"));
        QCOMPARE(model->rowCount(), 1);

        // The typed id must not reach the table, which numbers items itself. The query on id > 10
        // below would also match 999, so the separate count for 999 is what proves the editor's id
        // was ignored.
        line(form, 0)->setText(QStringLiteral("999"));
        line(form, 1)->setText(QStringLiteral("Novi artikal"));
        // The combo box shows a name but stores the key behind it: picking "Hrana" must end up as
        // collection_id 2 in the row read back.
        combo(form, collectionColumn)->setCurrentIndex(combo(form, collectionColumn)->findText(QStringLiteral("Hrana")));
        line(form, 3)->setText(QStringLiteral("2.5"));
        click(form, "insert");
        QCOMPARE(db.clientRows(QStringLiteral("SELECT name, collection_id, price FROM item WHERE id > 10")),
                 QStringList({"Novi artikal\t2\t2.5"}));
        QCOMPARE(db.clientRows(QStringLiteral("SELECT COUNT(*) FROM item WHERE id = 999")), QStringList({"0"}));
        // The filter of another pane is gone and the editors show the last row.
        QCOMPARE(model->filter(), QString());
        // The fixture holds ten items, so with the new one there are 11 rows and the mapper stands
        // on index 10. With the filter still set, the model could not show them.
        QCOMPARE(model->rowCount(), 11);
        QCOMPARE(form.findChild<QDataWidgetMapper *>()->currentIndex(), 10);
        // The insert has to leave the model on OnRowChange; under a manual strategy later edits
        // would stay in the model's cache until submitAll() is called.
        QCOMPARE(model->editStrategy(), QSqlTableModel::OnRowChange);

        // Covers the empty case: a combo box at index -1 and a cleared line edit must both be
        // stored as NULL, not as 0 or an empty text.
        line(form, 1)->setText(QStringLiteral("Bez grupe"));
        combo(form, collectionColumn)->setCurrentIndex(-1);
        line(form, 3)->clear();
        click(form, "insert");
        QCOMPARE(db.clientRows(QStringLiteral("SELECT COUNT(*) FROM item WHERE name = 'Bez grupe' AND collection_id IS NULL AND price IS NULL")),
                 QStringList({"1"}));
    }

    // A required field left empty is named before the database is asked;
    // a row the database refuses all the same (a trigger here) shows its
    // reason. Either way nothing is stored or shown as added.
    void refusedInsertIsReported_data() { AdminDbFixture::addEngineRows(); }
    void refusedInsertIsReported()
    {
        ADMIN_FIXTURE(db);
        QSqlRelationalTableModel *model = Baza::instance()->relationalTableModel(QStringLiteral("tax"));
        RecordEditForm form;
        form.setModel(model);
        // Returns the text and informative text of the box shown during the click, joined by a
        // line break, or an empty string if no message box was active. The answer is queued first
        // because click() does not return while the box is open.
        const auto insert = [&form] {
            DialogAnswerer::instance()->answer(QStringLiteral("insertRecordError"), QStringLiteral("Ok"));
            QString told;
            // Posted before the box opens, so it runs first inside its loop.
            QTimer::singleShot(0, &form, [&told] {
                // activeModalWidget() is null when no modal window is open, and the cast passes
                // null on, so told then stays empty.
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                    told = box->text() + QLatin1Char('\n') + box->informativeText();
            });
            click(form, "insert");
            return told;
        };
        // A failing QCOMPARE or QVERIFY returns from this lambda and not from the test; the
        // failure is still recorded and the test goes on after the call.
        const auto nothingAdded = [&] {
            QCOMPARE(DialogAnswerer::instance()->pending(), 0);
            // Two taxes come with the fixture. The model is checked next to the table, because a
            // refused row left in its cache would still be counted by rowCount() or reported by
            // isDirty(), and could be sent again by a later submit.
            QCOMPARE(db.clientRows(QStringLiteral("SELECT COUNT(*) FROM tax")), QStringList({"2"}));
            QCOMPARE(model->rowCount(), 2);
            QVERIFY(!model->isDirty());
            // The editors did not move to a row.
            QCOMPARE(form.findChild<QDataWidgetMapper *>()->currentIndex(), -1);
        };

        LogCapture log;
        line(form, 2)->setText(QStringLiteral("5"));
        QString told = insert(); // tax.name may not be NULL and has no default
        // The message uses the display name "Name" for the column name. The id editor was left
        // empty as well but is not listed, so in this schema an empty id does not count as
        // missing.
        QCOMPARE(told, QStringLiteral("Novi zapis u tabeli tax nije sačuvan.\nNiste unijeli obavezna polja: Name"));
        QVERIFY2(log.contains(QtWarningMsg, QStringLiteral("Niste unijeli obavezna polja: Name")), qPrintable(log.dump()));
        QCOMPARE(line(form, 2)->text(), QStringLiteral("5"));
        nothingAdded();

        // Each engine has its own syntax for refusing a row from a trigger, RAISE(ABORT) on SQLite
        // and SIGNAL on MariaDB. Both carry the same text, so the checks below need no branch. The
        // trigger is made after the first refusal, which therefore came from the form alone.
        const QString refuse = db.engine() == AdminDbFixture::Sqlite
            ? QStringLiteral("CREATE TRIGGER no_tax BEFORE INSERT ON tax BEGIN SELECT RAISE(ABORT, 'porez odbijen'); END")
            : QStringLiteral("CREATE TRIGGER no_tax BEFORE INSERT ON tax FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'porez odbijen'");
        QVERIFY(db.clientExec(refuse));
        // With the name filled in, the form's own check for required fields passes and the INSERT
        // gets as far as the trigger.
        line(form, 1)->setText(QStringLiteral("PDV 5"));
        log.clear();
        told = insert();
        QVERIFY2(told.startsWith(QStringLiteral("Baza podataka nije prihvatila novi zapis u tabeli tax."))
                     && told.contains(QStringLiteral("porez odbijen")),
                 qPrintable(told));
        // The level tells the two refusals apart: a missing field was logged as a warning, a
        // refusal by the database is critical. The log was cleared before the second attempt, so
        // this entry belongs to it.
        QVERIFY2(log.contains(QtCriticalMsg, QStringLiteral("porez odbijen")), qPrintable(log.dump()));
        nothingAdded();
    }

    // "Porezi" and "Artikli" as a new installation meets them, through the
    // window the administration menu opens, on the program's own schema:
    // MariaDB does not number taxes, so the id typed is stored and an
    // empty one is named as missing (SQLite numbers them itself); items
    // are numbered by either database.
    void taxAndItemThroughTheWindow_data() { AdminDbFixture::addEngineRows(); }
    void taxAndItemThroughTheWindow()
    {
        // Models and columns cached by an earlier test would be handed out again for the same
        // table names. The guard repeats the cleanup at the end, also when a failed check returns
        // early; declared before the fixture, it runs after db is destroyed.
        forgetModels();
        const auto cleanup = qScopeGuard([] { forgetModels(); });
        ENGINE_FIXTURE(db);
        const bool sqlite = db.engine() == DbFixture::Sqlite;
        AdminRight::setGranted(true);
        TableAdministrationMenu menu;
        menu.setTables(QStringLiteral("tax,item"));
        // Triggers the menu action of the table, then searches the top-level widgets for the
        // window by class and object name. Null means that no such window came up, which the
        // caller checks. The table must be one of those given to setTables().
        const auto open = [&menu](const QString &table) -> RecordEditForm * {
            menu.findChild<QAction *>(QStringLiteral("tableAdministrationMenu_") + table)->trigger();
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *window = qobject_cast<TableAdministrationForm *>(widget);
                if (window && window->objectName() == QStringLiteral("tableAdministrationForm_") + table)
                    return window->recordEditForm();
            }
            return nullptr;
        };
        const auto insert = [](RecordEditForm *form) {
            // The number of answered boxes is read anew on each call, so a change means that this
            // very click opened a box. An answer left over from a successful insert is cleared, or
            // it could answer a box opened later.
            const int answered = DialogAnswerer::instance()->answered().size();
            DialogAnswerer::instance()->answer(QStringLiteral("insertRecordError"), QStringLiteral("Ok"));
            click(*form, "insert");
            // A box was answered only when the row was refused.
            if (DialogAnswerer::instance()->answered().size() == answered)
                DialogAnswerer::instance()->clear();
            // The outcome label is filled on success as well as on refusal, so callers can compare
            // its whole text in both cases.
            return form->findChild<QLabel *>(QStringLiteral("outcome"))->text();
        };

        RecordEditForm *taxes = open(QStringLiteral("tax"));
        QVERIFY(taxes);
        // Editors are found by the column's position in the table as the database reports it, so
        // the test does not depend on the column order of the schema.
        const QSqlRecord taxColumns = db.db().record(QStringLiteral("tax"));
        const auto tax = [&](const char *name) { return line(*taxes, taxColumns.indexOf(QLatin1String(name))); };
        // With just the percent filled in, SQLite misses the name alone, while MariaDB misses the
        // id as well, because the key of this table is not numbered there.
        tax("percent")->setText(QStringLiteral("21"));
        QCOMPARE(insert(taxes), QStringLiteral("Novi zapis u tabeli tax nije sačuvan. Niste unijeli obavezna polja: ")
                                    + (sqlite ? QStringLiteral("Name") : QStringLiteral("id, Name")));
        QCOMPARE(db.clientRows(QStringLiteral("SELECT COUNT(*) FROM tax")), QStringList({"0"}));

        // 1 is also the number SQLite would give to the first row of an empty table, so the
        // expected message is the same on both engines.
        tax("id")->setText(QStringLiteral("1"));
        tax("name")->setText(QStringLiteral("PDV 21%"));
        QCOMPARE(insert(taxes), QStringLiteral("Novi zapis je sačuvan u tabeli tax (id 1)."));
        // The same percent reads back as 21.0 from SQLite and as 21.00 from MariaDB. Nothing was
        // typed for tax_group, yet it is 0.
        QCOMPARE(db.clientRows(QStringLiteral("SELECT id, name, percent, tax_group FROM tax")),
                 QStringList({sqlite ? "1\tPDV 21%\t21.0\t0" : "1\tPDV 21%\t21.00\t0"}));
        if (!sqlite) {
            // MariaDB keeps the id it is given: another one, as typed.
            tax("id")->setText(QStringLiteral("7"));
            tax("name")->setText(QStringLiteral("PDV 7%"));
            tax("percent")->setText(QStringLiteral("7"));
            // A numbering key would have continued with 2 after the first tax; 7 shows that the
            // typed value was stored.
            QCOMPARE(insert(taxes), QStringLiteral("Novi zapis je sačuvan u tabeli tax (id 7)."));
            QCOMPARE(db.clientRows(QStringLiteral("SELECT id FROM tax ORDER BY id")), QStringList({"1", "7"}));
        }

        RecordEditForm *items = open(QStringLiteral("item"));
        QVERIFY(items);
        const QSqlRecord itemColumns = db.db().record(QStringLiteral("item"));
        const auto item = [&](const char *name) { return line(*items, itemColumns.indexOf(QLatin1String(name))); };
        // Unlike the tax above, the item is numbered by either database: 55 is typed, but the
        // message and the row below must give id 1.
        item("id")->setText(QStringLiteral("55"));
        item("code")->setText(QStringLiteral("1001"));
        item("name")->setText(QStringLiteral("Kafa"));
        item("price")->setText(QStringLiteral("1,50"));
        item("measure")->setText(QStringLiteral("kom"));
        // The kind of editor for tax_id depends on whether the engine yields a relation. Both
        // branches lead to the same stored value, 1: one picks the tax by name, the other types
        // its key.
        if (QComboBox *taxBox = combo(*items, itemColumns.indexOf(QStringLiteral("tax_id"))))
            taxBox->setCurrentIndex(taxBox->findText(QStringLiteral("PDV 21%")));
        else
            item("tax_id")->setText(QStringLiteral("1"));
        QCOMPARE(insert(items), QStringLiteral("Novi zapis je sačuvan u tabeli item (id 1)."));
        // type_id was never typed, so its 1 comes from elsewhere than the editors. The price typed
        // as "1,50" reads back as 1.5 on SQLite and 1.5000 on MariaDB.
        QCOMPARE(db.clientRows(QStringLiteral("SELECT id, type_id, tax_id, code, name, price, measure FROM item")),
                 QStringList({sqlite ? "1\t1\t1\t1001\tKafa\t1.5\tkom" : "1\t1\t1\t1001\tKafa\t1.5000\tkom"}));
        // The windows were opened through the menu and do not end with this scope; left open, they
        // could be found by open() in the next engine's run. topLevelWidgets() returns a copy of
        // the list, so closing a window does not disturb the loop.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<TableAdministrationForm *>(widget))
                widget->close();
        }
    }

    // "Osvježi" reads the table again: a change made through another
    // connection shows, and a record removed elsewhere leaves the editors.
    void refreshReadsDatabase_data() { AdminDbFixture::addEngineRows(); }
    void refreshReadsDatabase()
    {
        ADMIN_FIXTURE(db);
        QSqlRelationalTableModel *model = Baza::instance()->relationalTableModel(QStringLiteral("item"));
        RecordEditForm form;
        form.setModel(model);
        form.setCurrentRow(model->index(rowOfId(model, 1), 0));
        QCOMPARE(line(form, 1)->text(), QStringLiteral("Kafa"));

        // The change goes past the model through the outside client, so the model still holds the
        // old name until the refresh. The unsaved text typed into the price must be dropped by
        // that same refresh.
        QVERIFY(db.clientExec(QStringLiteral("UPDATE item SET name = 'Kafa sa strane' WHERE id = 1")));
        line(form, 3)->setText(QStringLiteral("nesačuvano"));
        click(form, "refresh");
        QCOMPARE(line(form, 1)->text(), QStringLiteral("Kafa sa strane"));
        QVERIFY(line(form, 3)->text() != QStringLiteral("nesačuvano"));
        QVERIFY(columnValues(model, QStringLiteral("name")).contains(QStringLiteral("Kafa sa strane")));

        // A row added elsewhere appears; removed elsewhere, it leaves the editors.
        QVERIFY(db.clientExec(QStringLiteral("INSERT INTO item (id, name) VALUES (77, 'Privremeni')")));
        click(form, "refresh");
        QVERIFY(rowOfId(model, 77) >= 0);
        form.setCurrentRow(model->index(rowOfId(model, 77), 0));
        QCOMPARE(line(form, 1)->text(), QStringLiteral("Privremeni"));
        QVERIFY(db.clientExec(QStringLiteral("DELETE FROM item WHERE id = 77")));
        click(form, "refresh");
        QCOMPARE(rowOfId(model, 77), -1);
        // Empty editors are not enough: a current row kept by its old number could point past the
        // end or at a different record, and the next save or delete would act on that.
        QVERIFY(line(form, 1)->text().isEmpty());
        QVERIFY(!form.currentRow().isValid());
    }

    void saveWritesCurrentRow_data() { AdminDbFixture::addEngineRows(); }
    void saveWritesCurrentRow()
    {
        ADMIN_FIXTURE(db);
        QSqlRelationalTableModel *model = Baza::instance()->relationalTableModel(QStringLiteral("item"));
        RecordEditForm form;
        // The form puts its object name in front of its log messages, which is what the checks for
        // "opste" rely on.
        form.setObjectName(QStringLiteral("opste"));
        form.setModel(model);

        LogCapture log;
        // No row has been picked yet, so there is nothing to save: the form must open its error
        // box and log the failure. buttonsWithoutModelDoNothing() covers the other case, where no
        // model is set and the button stays silent.
        DialogAnswerer::instance()->answer(QStringLiteral("saveRecordError"), QStringLiteral("Ok"));
        click(form, "save");
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
        QVERIFY2(log.contains(QtCriticalMsg, QStringLiteral("opste: Error saving record")), qPrintable(log.dump()));

        QSignalSpy moved(&form, &RecordEditForm::currentRowChanged);
        const QModelIndex kafa = model->index(rowOfId(model, 1), 0);
        form.setCurrentRow(kafa);
        // Picking the row that is already current must not emit the signal again, hence a count of
        // 1 after two calls.
        form.setCurrentRow(kafa);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(line(form, 1)->text(), QStringLiteral("Kafa"));
        QCOMPARE(combo(form, collectionColumn)->currentText(), QStringLiteral("Pića"));

        line(form, 1)->setText(QStringLiteral("Espresso"));
        combo(form, collectionColumn)->setCurrentIndex(combo(form, collectionColumn)->findText(QStringLiteral("Hrana")));
        line(form, 3)->clear();
        click(form, "save");
        // The third column is the result of price IS NULL, so "Espresso\t2\t1" reads as the new
        // name, collection 2 for "Hrana", and a cleared price stored as NULL.
        QCOMPARE(db.clientRows(QStringLiteral("SELECT name, collection_id, price IS NULL FROM item WHERE id = 1")),
                 QStringList({"Espresso\t2\t1"}));

        // Reload drops what was typed and not saved.
        line(form, 1)->setText(QStringLiteral("nesačuvano"));
        click(form, "refresh");
        // The editor returns to "Espresso", the value saved last, and not to the "Kafa" the model
        // was first loaded with.
        QCOMPARE(line(form, 1)->text(), QStringLiteral("Espresso"));

        // The reload after saving keeps the editors on their record.
        line(form, 1)->setText(QStringLiteral("Ristretto"));
        log.clear();
        // No row is picked again between the two saves. Had the reload lost the current row, this
        // click would end in the error seen at the start of the test. That no "Espresso" remains
        // shows the record was updated and not added a second time.
        click(form, "save");
        QVERIFY2(!log.contains(QtCriticalMsg, QString()), qPrintable(log.dump()));
        QCOMPARE(db.clientRows(QStringLiteral("SELECT name FROM item WHERE id = 1")), QStringList({"Ristretto"}));
        QCOMPARE(db.clientRows(QStringLiteral("SELECT COUNT(*) FROM item WHERE name = 'Espresso'")), QStringList({"0"}));
    }

    void deleteAsksFirst_data() { AdminDbFixture::addEngineRows(); }
    void deleteAsksFirst()
    {
        ADMIN_FIXTURE(db);
        QSqlRelationalTableModel *model = Baza::instance()->relationalTableModel(QStringLiteral("item"));
        RecordEditForm form;
        form.setObjectName(QStringLiteral("opste"));
        form.setModel(model);
        // Newest first, so that another record takes the deleted one's row.
        model->setSort(0, Qt::DescendingOrder);
        // setSort() only notes the order; select() applies it. Item 10 is then in row 0, with
        // other records below it to move up.
        QVERIFY(model->select());
        const int deletedRow = rowOfId(model, 10);
        QCOMPARE(deletedRow, 0);
        form.setCurrentRow(model->index(deletedRow, 0));

        LogCapture log;
        // The same button is tried with both answers. After "cancel" the question has been asked
        // but the record is still there; after "delete" it is gone and nine of the ten items
        // remain.
        DialogAnswerer::instance()->answer(QStringLiteral("deleteRecordQuestion"), QStringLiteral("cancel"));
        click(form, "remove");
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
        QCOMPARE(db.clientRows(QStringLiteral("SELECT COUNT(*) FROM item WHERE id = 10")), QStringList({"1"}));
        // The offscreen platform may warn about the box itself; the form logs nothing.
        QVERIFY2(!log.contains(QStringLiteral("opste")) && !log.contains(QtCriticalMsg, QString()), qPrintable(log.dump()));

        DialogAnswerer::instance()->answer(QStringLiteral("deleteRecordQuestion"), QStringLiteral("delete"));
        click(form, "remove");
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
        QCOMPARE(db.clientRows(QStringLiteral("SELECT COUNT(*) FROM item WHERE id = 10")), QStringList({"0"}));
        QCOMPARE(db.clientRows(QStringLiteral("SELECT COUNT(*) FROM item")), QStringList({"9"}));
        QVERIFY2(log.contains(QtDebugMsg, QStringLiteral("opste: Deleted record from item")), qPrintable(log.dump()));
        // QSqlTableModel keeps a blank row for a deleted record until it is selected again, so
        // nine rows show that the form also reloaded the model.
        QCOMPARE(model->rowCount(), 9);

        // The deleted values leave the screen; the row that took its place
        // shows when picked, though its index equals the old one.
        for (int column = 1; column < model->columnCount(); ++column) {
            // line() and combo() give null for the other kind of editor, so a column is checked by
            // the branch that fits it. The id in column 0 is left out.
            if (QLineEdit *edit = line(form, column))
                QVERIFY2(edit->text().isEmpty(), qPrintable(QString::number(column)));
            if (QComboBox *box = combo(form, column))
                QCOMPARE(box->currentIndex(), -1);
        }
        const int nameColumn = model->fieldIndex(QStringLiteral("name"));
        // Keeps the row inside the model had the last record been the one deleted. Here it is
        // qMin(0, 8), so row 0 again, the same index the deleted item had.
        const int row = qMin(deletedRow, model->rowCount() - 1);
        const QModelIndex next = model->index(row, 0);
        // Picking an unchanged index is normally ignored, as saveWritesCurrentRow() checks. After
        // a delete it must load the record, or the editors would stay empty.
        form.setCurrentRow(next);
        QCOMPARE(line(form, nameColumn)->text(), model->index(row, nameColumn).data().toString());
        QVERIFY(!line(form, nameColumn)->text().isEmpty());
    }

    // The program's own tables: a relation only where the referenced table
    // has a name to show, so items, payment types and documents list their
    // rows; "Dodaj" stores an item, leaving the columns it was not given to
    // their defaults, and says so; a save the database refuses shows why.
    void programTables_data() { AdminDbFixture::addEngineRows(); }
    void programTables()
    {
        forgetModels();
        const auto cleanup = qScopeGuard([] { forgetModels(); });
        ENGINE_FIXTURE(db);
        // Rows that others point to come first, the tax before the item and the document type
        // before the document, so that no reference lacks its target while the rows go in.
        const QStringList rows{
            "INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'PDV 21', 21, 0)",
            "INSERT INTO item (id, type_id, tax_id, code, name, price, fiscal_id) VALUES (1, 1, 1, '1001', 'Kafa', 1.5, 7)",
            "INSERT INTO payment_type (id, name, fiscal_id) VALUES (1, 'Gotovina', 0)",
            "INSERT INTO document_type (id, name, type, customer, stock, item, payment, code, report, fiscal, sync, active) "
            "VALUES (1, 'Prodaja', 'invoice', 0, 0, 1, 1, 1, 0, 0, 0, 1)",
            "INSERT INTO document (id, type_id, issue_date, status, fiscal_id) VALUES (1, 1, '2026-03-01 10:00:00', 'ok', 1)"};
        for (const QString &row : rows) {
            QSqlQuery query(db.db());
            QVERIFY2(query.exec(row), qPrintable(row + ": " + query.lastError().text()));
        }
        // A relational model with an inner join leaves out a record whose related row is not
        // found. One row per table shows that none of the relations hides a record.
        for (const QString &table : {"item", "payment_type", "document"}) {
            QSqlRelationalTableModel *model = Baza::instance()->relationalTableModel(table);
            QVERIFY2(model->rowCount() == 1, qPrintable(table + ": " + model->lastError().text()));
        }

        QSqlRelationalTableModel *items = Baza::instance()->relationalTableModel(QStringLiteral("item"));
        RecordEditForm form;
        form.setModel(items);
        // Columns by the table's own names: a relation renames its column
        // in the model after the name it shows.
        const QSqlRecord columns = db.db().record(QStringLiteral("item"));
        const auto column = [&columns](const char *name) { return columns.indexOf(QLatin1String(name)); };
        // SQLite relates by column name, MariaDB by its declared keys (the
        // item table declares none); the printer's article number relates
        // to nothing either way.
        QVERIFY(line(form, column("fiscal_id")));
        // bool() turns the pointer into a yes or no, so both directions are checked: a combo box
        // on SQLite and none on MariaDB.
        QCOMPARE(bool(combo(form, column("tax_id"))), db.engine() == DbFixture::Sqlite);
        line(form, column("code"))->setText(QStringLiteral("1002"));
        line(form, column("name"))->setText(QStringLiteral("Čaj"));
        line(form, column("price"))->setText(QStringLiteral("2"));
        if (QComboBox *tax = combo(form, column("tax_id")))
            tax->setCurrentIndex(tax->findText(QStringLiteral("PDV 21")));
        else
            line(form, column("tax_id"))->setText(QStringLiteral("1"));
        // No answer is queued, because this insert should succeed. The unchanged count after the
        // click shows that no box had to be answered.
        const int answered = DialogAnswerer::instance()->answered().size();
        click(form, "insert");
        QCOMPARE(DialogAnswerer::instance()->answered().size(), answered);
        // type_id and status_id were not typed, so their 1 must come from the defaults of the
        // table; an explicit NULL in the INSERT would have kept those defaults from applying.
        QCOMPARE(db.clientRows(QStringLiteral("SELECT type_id, tax_id, name, status_id FROM item WHERE code = '1002'")),
                 QStringList({"1\t1\tČaj\t1"}));
        auto *outcome = form.findChild<QLabel *>(QStringLiteral("outcome"));
        // The form is never shown, so isVisible() would be false for any of its children.
        // isVisibleTo(&form) tells whether the label would appear if the form were shown.
        QVERIFY2(outcome->isVisibleTo(&form) && outcome->text().startsWith(QStringLiteral("Novi zapis je sačuvan u tabeli item")),
                 qPrintable(outcome->text()));

        // The new item takes the first item's code: the unique key refuses.
        line(form, column("code"))->setText(QStringLiteral("1001"));
        QString told;
        // After the insert the editors stand on the new item, so this save is an UPDATE giving it
        // a code that is already taken. The form cannot foresee that refusal as it does a missing
        // field; it has to come from the database.
        DialogAnswerer::instance()->answer(QStringLiteral("saveRecordError"), QStringLiteral("Ok"));
        QTimer::singleShot(0, &form, [&told] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                told = box->text() + QLatin1Char('\n') + box->informativeText();
        });
        click(form, "save");
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
        // Each engine words the broken key differently, SQLite with "UNIQUE" and MariaDB with
        // "Duplicate", so either word is accepted.
        QVERIFY2(told.contains(QStringLiteral("item")) && (told.contains(QStringLiteral("UNIQUE")) || told.contains(QStringLiteral("Duplicate"))),
                 qPrintable(told));
        // The line under the buttons keeps the database's reason.
        QVERIFY2(outcome->isVisibleTo(&form) && outcome->text().contains(QStringLiteral("nije sačuvan"))
                     && (outcome->text().contains(QStringLiteral("UNIQUE")) || outcome->text().contains(QStringLiteral("Duplicate"))),
                 qPrintable(outcome->text()));
        QCOMPARE(db.clientRows(QStringLiteral("SELECT COUNT(*) FROM item WHERE code = '1001'")), QStringList({"1"}));
    }

    // What is typed is written as the column's type keeps it, in the
    // program's schema (a price of four decimals on MariaDB, a float on
    // SQLite; date-times as StoredTime keeps them): a decimal comma gives a
    // number, never the text "1,50"; a text the column cannot keep stops the
    // save or insert with the reason, nothing of the record is written and
    // the editors keep what was typed.
    void typedValues_data() { AdminDbFixture::addEngineRows(); }
    void typedValues()
    {
        forgetModels();
        const auto cleanup = qScopeGuard([] { forgetModels(); });
        ENGINE_FIXTURE(db);
        const bool sqlite = db.engine() == DbFixture::Sqlite;
        const QDateTime issued(QDate(2026, 3, 1), QTime(10, 0));
        // The same local moment is kept differently: as StoredTime::text() writes it on SQLite, in
        // UTC on MariaDB. In a zone one hour ahead of UTC, 10:00 becomes 09:00:00 there.
        const QString storedIssue = sqlite ? StoredTime::text(issued)
                                           : issued.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QStringList rows{
            "INSERT INTO tax (id, name, percent, tax_group) VALUES (1, 'PDV 21', 21, 0)",
            "INSERT INTO item (id, type_id, tax_id, code, name, price) VALUES (1, 1, 1, '1001', 'Kafa', 1)",
            "INSERT INTO document_type (id, name, type, customer, stock, item, payment, code, report, fiscal, sync, active) "
            "VALUES (1, 'Prodaja', 'invoice', 0, 0, 1, 1, 1, 0, 0, 0, 1)",
            QStringLiteral("INSERT INTO document (id, type_id, issue_date, status) VALUES (1, 1, '%1', 'ok')").arg(storedIssue)};
        for (const QString &row : rows) {
            QSqlQuery query(db.db());
            QVERIFY2(query.exec(row), qPrintable(row + ": " + query.lastError().text()));
        }
        // SQLite lets a text stay in a numeric column if it cannot be converted, so typeof() is
        // needed to prove that a number was stored. On MariaDB the column's type already settles
        // that.
        const QString priceOf = sqlite ? QStringLiteral("SELECT typeof(price), price, name FROM item WHERE id = 1")
                                       : QStringLiteral("SELECT price, name FROM item WHERE id = 1");
        // Builds the row expected from priceOf: "real\t1.5\tKafa" on SQLite and "1.5000\tKafa" on
        // MariaDB. The name goes through fromUtf8() because it may hold letters outside ASCII, the
        // value through QLatin1String.
        const auto price = [&](const char *value, const char *name) {
            return sqlite ? QStringList{QStringLiteral("real\t%1\t%2").arg(QLatin1String(value), QString::fromUtf8(name))}
                          : QStringList{QStringLiteral("%1\t%2").arg(QLatin1String(value), QString::fromUtf8(name))};
        };

        QSqlRelationalTableModel *items = AdminSql::tableModel(QStringLiteral("item"));
        RecordEditForm form;
        form.setModel(items);
        const QSqlRecord columns = db.db().record(QStringLiteral("item"));
        const int priceColumn = columns.indexOf(QStringLiteral("price"));
        const int nameColumn = columns.indexOf(QStringLiteral("name"));
        form.setCurrentRow(items->index(rowOfId(items, 1), 0));
        auto *outcome = form.findChild<QLabel *>(QStringLiteral("outcome"));

        line(form, priceColumn)->setText(QStringLiteral("1,50"));
        click(form, "save");
        QCOMPARE(outcome->text(), QStringLiteral("Zapis je sačuvan."));
        QCOMPARE(db.clientRows(priceOf), price(sqlite ? "1.5" : "1.5000", "Kafa"));
        // The dot groups thousands and the comma marks the decimals, so "1.234,5678" is 1234.5678.
        // Its four decimals fill the MariaDB column exactly, and both engines print the same
        // digits.
        line(form, priceColumn)->setText(QStringLiteral("1.234,5678"));
        click(form, "save");
        QCOMPARE(db.clientRows(priceOf), price("1234.5678", "Kafa"));

        // Refused: the reason names the column by its display name.
        const auto refusedSave = [&](const QString &text, const QString &reason) {
            line(form, nameColumn)->setText(QStringLiteral("Ne piše se"));
            line(form, priceColumn)->setText(text);
            QString told;
            DialogAnswerer::instance()->answer(QStringLiteral("saveRecordError"), QStringLiteral("Ok"));
            QTimer::singleShot(0, &form, [&told] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                    told = box->text() + QLatin1Char('\n') + box->informativeText();
            });
            click(form, "save");
            QVERIFY(DialogAnswerer::instance()->pending() == 0);
            QVERIFY2(told.contains(QStringLiteral("Price: \"") + text + QLatin1Char('"')) && told.contains(reason),
                     qPrintable(told));
            QVERIFY2(outcome->text().contains(reason) && !outcome->text().contains(QStringLiteral("Zapis je sačuvan")),
                     qPrintable(outcome->text()));
            QCOMPARE(line(form, priceColumn)->text(), text);
        };
        // "1,5a" fails on both engines. "1,23456" is a number with five decimals, one more than
        // the MariaDB column keeps, so just that engine refuses it; the SQLite float has no such
        // limit.
        refusedSave(QStringLiteral("1,5a"), QStringLiteral("nije broj"));
        if (!sqlite)
            refusedSave(QStringLiteral("1,23456"), QStringLiteral("više od 4 decimala"));
        QCOMPARE(db.clientRows(priceOf), price("1234.5678", "Kafa"));
        // The refused values must not wait in the model's cache either, where a later submit could
        // write them after all.
        QVERIFY(!items->isDirty());

        // Insert: the number stored as one, a word stops the whole row.
        line(form, columns.indexOf(QStringLiteral("code")))->setText(QStringLiteral("1002"));
        // The editors still hold the refused name and price, so both are typed over before the
        // insert.
        line(form, nameColumn)->setText(QStringLiteral("Čaj"));
        line(form, priceColumn)->setText(QStringLiteral("2,25"));
        click(form, "insert");
        QCOMPARE(db.clientRows(QStringLiteral("SELECT price FROM item WHERE code = '1002'")),
                 QStringList({sqlite ? "2.25" : "2.2500"}));
        line(form, columns.indexOf(QStringLiteral("code")))->setText(QStringLiteral("1003"));
        line(form, priceColumn)->setText(QStringLiteral("dva"));
        // The price "dva" is the one unusable value, yet the row with code 1003 must not appear at
        // all, not even with an empty price.
        DialogAnswerer::instance()->answer(QStringLiteral("insertRecordError"), QStringLiteral("Ok"));
        click(form, "insert");
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
        QVERIFY2(outcome->text().contains(QStringLiteral("nije broj")), qPrintable(outcome->text()));
        QCOMPARE(db.clientRows(QStringLiteral("SELECT COUNT(*) FROM item WHERE code = '1003'")), QStringList({"0"}));

        // A date-time as the lists show it, in local time; a day that is none
        // is refused.
        QSqlRelationalTableModel *documents = AdminSql::tableModel(QStringLiteral("document"));
        RecordEditForm documentForm;
        documentForm.setModel(documents);
        const int issueColumn = db.db().record(QStringLiteral("document")).indexOf(QStringLiteral("issue_date"));
        documentForm.setCurrentRow(documents->index(0, 0));
        // Compares moments and not text: parsing what the editor shows must give 10:00 local time
        // again, although the stored text may be in UTC.
        QCOMPARE(StoredTime::parse(line(documentForm, issueColumn)->text()), issued);
        // There is no 32nd day, so the text must be refused and not rolled over into January. The
        // stored value is compared afterwards to show it was left alone.
        line(documentForm, issueColumn)->setText(QStringLiteral("32.12.2026. 12:30"));
        DialogAnswerer::instance()->answer(QStringLiteral("saveRecordError"), QStringLiteral("Ok"));
        click(documentForm, "save");
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
        auto *documentOutcome = documentForm.findChild<QLabel *>(QStringLiteral("outcome"));
        QVERIFY2(documentOutcome->text().contains(QStringLiteral("nije datum i vrijeme")), qPrintable(documentOutcome->text()));
        QCOMPARE(db.clientRows(QStringLiteral("SELECT issue_date FROM document")), QStringList({storedIssue}));
        // Day, month, year: 15 December 2026. The row is not picked again, so this also shows that
        // the form stays usable on the same record after a refused save. In a zone one hour ahead
        // of UTC, MariaDB then holds 11:30:00.
        line(documentForm, issueColumn)->setText(QStringLiteral("15.12.2026. 12:30"));
        click(documentForm, "save");
        QCOMPARE(documentOutcome->text(), QStringLiteral("Zapis je sačuvan."));
        const QDateTime typed(QDate(2026, 12, 15), QTime(12, 30));
        QCOMPARE(db.clientRows(QStringLiteral("SELECT issue_date FROM document")),
                 QStringList({sqlite ? StoredTime::text(typed) : typed.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}));
    }

    // setModel() is never called, so the four buttons have neither a model nor a current row to
    // work on. They must return quietly, without a box and without a log line.
    void buttonsWithoutModelDoNothing()
    {
        RecordEditForm form;
        LogCapture log;
        // The list of answered boxes carries over from earlier tests, so it is compared with its
        // size before the clicks and not with zero.
        const int answered = DialogAnswerer::instance()->answered().size();
        for (const char *button : {"refresh", "insert", "remove", "save"})
            click(form, button);
        QCOMPARE(DialogAnswerer::instance()->answered().size(), answered);
        QVERIFY(log.lines().isEmpty());
    }
};

// QTEST_MAIN supplies main() with a QApplication, which the widgets need. The .moc include has to
// follow the class, because a Q_OBJECT class defined in a .cpp has its meta-object code compiled
// here, and QtTest finds the private slots through it.
QTEST_MAIN(TestRecordEdit)
#include "tst_recordedit.moc"
