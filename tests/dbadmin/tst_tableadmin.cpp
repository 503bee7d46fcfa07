/*
 * Checks the administration window of a table together with the menu that opens it. The menu turns
 * a text of table names into actions, and each action opens a window of its own; the window keeps
 * the tabs whose companion tables exist and passes the list's current record on to the record form
 * and the other panes. Windows on one table share a single model, so filters, reloads and removals
 * are seen in all of them, and several cases follow that model's life. The administrator's right
 * is global: it is granted for the whole run, and the last case takes it away and gives it back.
 */
#include "AdminDbFixture.h"
#include "AdminTestHelpers.h"

#include "AdminRight.h"
#include "AdminSql.h"
#include "AppResources.h"
#include "ClosedWindow.h"
#include "ResidentMemory.h"
#include "Baza.h"
#include "DialogAnswerer.h"
#include "RecordEditForm.h"
#include "RecordPropertiesAdministrationForm.h"
#include "RecordSelectForm.h"
#include "SQLForm.h"
#include "TableAdministrationForm.h"
#include "TableAdministrationMenu.h"
#include "TableGraphAdministrationForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

class TestTableAdmin : public QObject
{
    Q_OBJECT

private:
    // Gives the tab texts from left to right, so a comparison checks the order as well as the set.
    static QStringList captions(TableAdministrationForm &form)
    {
        QStringList texts;
        for (int i = 0; i < form.tabWidget()->count(); ++i)
            texts << form.tabWidget()->tabText(i);
        return texts;
    }
    // Lists the administration windows that still exist, hidden ones included, because
    // topLevelWidgets() does not ask for visibility. An empty list thus means destroyed, not
    // merely closed. A form placed inside another widget is not top-level and is not counted.
    static QList<TableAdministrationForm *> openWindows()
    {
        QList<TableAdministrationForm *> windows;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TableAdministrationForm *>(widget))
                windows << form;
        return windows;
    }

private slots:
    void initTestCase() { AdminRight::setGranted(true); }

    void tabsFollowCompanionTables_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("tabs");
        for (int engine : {int(AdminDbFixture::Sqlite), int(AdminDbFixture::Mysql)}) {
            const char *e = engine == AdminDbFixture::Sqlite ? "sqlite" : "mysql";
            // The tab General needs no companion; the other four each stand for one. The expected
            // lists keep the order of the full set, with gaps closed.
            QTest::addRow("%s all four", e) << engine << "item"
                                            << QStringList({"General", "Properties", "Graph", "History", "Translation"});
            QTest::addRow("%s history and translation", e) << engine << "subject" << QStringList({"General", "History", "Translation"});
            // TAX_PROPERTY differs in case and tax_graph is a view.
            QTest::addRow("%s look-alikes only", e) << engine << "tax" << QStringList({"General"});
            // An unknown table is no special case for the tabs: it has no companions, so General
            // alone remains.
            QTest::addRow("%s no such table", e) << engine << "nema_je" << QStringList({"General"});
        }
    }
    void tabsFollowCompanionTables()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, tabs);
        ADMIN_FIXTURE(db);
        TableAdministrationForm form;
        QCOMPARE(form.objectName(), QStringLiteral("TableAdministrationForm"));
        // All five tabs are there until a table is named; naming it takes away those without a
        // companion.
        QCOMPARE(captions(form).size(), 5);
        QSignalSpy named(&form, &TableAdministrationForm::tableNameChanged);
        form.setTableName(table);
        QCOMPARE(named.count(), 1);
        QCOMPARE(captions(form), tabs);
        QCOMPARE(form.model(), Baza::instance()->relationalTableModel(table));
        // The list and the record form must hold the very model of the window. With a copy,
        // choosing a row in one would not mean the same row in the other.
        QCOMPARE(form.recordSelectForm()->model(), form.model());
        QCOMPARE(form.recordEditForm()->model(), form.model());
        // Panes without their companion never learn the table.
        QCOMPARE(form.recordPropertiesAdministrationForm()->tableName(), tabs.contains("Properties") ? table : QString());
        QCOMPARE(form.tableGraphAdministrationForm()->tableName(), tabs.contains("Graph") ? table : QString());

        // The same name again must neither emit a signal nor take away further tabs.
        form.setTableName(table);
        QCOMPARE(named.count(), 1);
        QCOMPARE(captions(form), tabs);
    }

    // The windows of a table share its model while any of them is open;
    // the last one to close takes the model and the rows it read with it,
    // and the next window reads the table anew.
    void sharedModelGoesWithTheLastWindow()
    {
        AdminDbFixture db(AdminDbFixture::Sqlite);
        QVERIFY(db.isValid());
        auto *first = new TableAdministrationForm;
        auto *second = new TableAdministrationForm;
        first->setTableName(QStringLiteral("item"));
        second->setTableName(QStringLiteral("item"));
        // A QPointer turns null when its object is destroyed, so it can tell later whether the
        // model still exists without touching freed memory.
        QPointer<QSqlRelationalTableModel> shared = first->model();
        QCOMPARE(second->model(), shared.data());
        delete first;
        // A release by deleteLater() would still be waiting here. Delivering it first makes the
        // next check prove that the model was kept, not that its end is pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(shared);
        QCOMPARE(Baza::relationalModels.value(QStringLiteral("item")), shared.data());
        delete second;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!shared);
        // The entry must leave the registry along with the model, or the next window would be
        // handed a pointer to a destroyed object.
        QVERIFY(!Baza::relationalModels.contains(QStringLiteral("item")));
        TableAdministrationForm again;
        again.setTableName(QStringLiteral("item"));
        QVERIFY(again.model());
        // The new window's model is compared with the table itself, as text, because clientRows()
        // returns strings.
        QCOMPARE(QString::number(again.model()->rowCount()), db.clientRows(QStringLiteral("SELECT COUNT(*) FROM item")).value(0));
    }

    void currentRecordReachesPanes_data() { AdminDbFixture::addEngineRows(); }
    void currentRecordReachesPanes()
    {
        ADMIN_FIXTURE(db);
        TableAdministrationForm form;
        form.setTableName(QStringLiteral("item"));
        QSqlRelationalTableModel *model = form.model();
        auto *list = form.recordSelectForm()->findChild<QTableView *>(QStringLiteral("table"));
        const int row = columnValues(model, QStringLiteral("id")).indexOf(QStringLiteral("1"));
        // Setting the current index in the list is the only step taken; the checks below show that
        // the properties pane and the record form both followed it.
        list->setCurrentIndex(model->index(row, model->fieldIndex(QStringLiteral("name"))));

        RecordPropertiesAdministrationForm *properties = form.recordPropertiesAdministrationForm();
        QCOMPARE(properties->recordId(), QStringLiteral("1"));
        QCOMPARE(sorted(columnValues(properties->model(), QStringLiteral("name"))), QStringList({"aroma", "boja"}));
        QCOMPARE(form.recordEditForm()->currentRow().row(), row);
        // The mapper's section is the model's column number, and column 1 of item is the name.
        auto *name = qobject_cast<QLineEdit *>(form.recordEditForm()->findChild<QDataWidgetMapper *>()->mappedWidgetAt(1));
        QCOMPARE(name->text(), QStringLiteral("Kafa"));

        // An invalid index stands for no record: the properties pane must let go of its id, or new
        // pairs would be attached to a record no longer chosen.
        form.currentRowChanged(QModelIndex());
        QCOMPARE(properties->recordId(), QString());

        // The graph pane shows the layers of the table.
        QVERIFY(form.tableGraphAdministrationForm()->findChild<QComboBox *>(QStringLiteral("layer"))->count() > 0);
    }

    // A reload of the shared model drops the list's current row; the next
    // click, on whatever row, reaches the panes again.
    void clickAfterReloadReachesPanes_data() { AdminDbFixture::addEngineRows(); }
    void clickAfterReloadReachesPanes()
    {
        ADMIN_FIXTURE(db);
        DialogAnswerer::instance()->setRejectUnanswered(true);
        TableAdministrationForm form;
        form.setTableName(QStringLiteral("item"));
        QSqlRelationalTableModel *model = form.model();
        auto *list = form.recordSelectForm()->findChild<QTableView *>(QStringLiteral("table"));
        auto *mapper = form.recordEditForm()->findChild<QDataWidgetMapper *>();
        auto *name = qobject_cast<QLineEdit *>(mapper->mappedWidgetAt(1));
        const int nameColumn = model->fieldIndex(QStringLiteral("name"));
        const int kafa = columnValues(model, QStringLiteral("id")).indexOf(QStringLiteral("1"));
        // The removal needs a row below Kafa that can move up into its place. The name of that row
        // is noted beforehand, since the model will no longer have it at kafa + 1.
        QVERIFY(kafa >= 0 && kafa + 1 < model->rowCount());
        const QString next = columnValues(model, QStringLiteral("name")).at(kafa + 1);

        list->setCurrentIndex(model->index(kafa, nameColumn));
        QCOMPARE(name->text(), QStringLiteral("Kafa"));
        QCOMPARE(form.recordPropertiesAdministrationForm()->recordId(), QStringLiteral("1"));
        // The answer is lined up before the click, because click() returns only when the question
        // has been answered and the record removed.
        DialogAnswerer::instance()->answer(QStringLiteral("deleteRecordQuestion"), QStringLiteral("delete"));
        form.recordEditForm()->findChild<QPushButton *>(QStringLiteral("remove"))->click();
        QCOMPARE(db.clientRows(QStringLiteral("SELECT COUNT(*) FROM item WHERE id = 1")), QStringList({"0"}));
        // The record is gone, and with it the list's current row.
        QVERIFY(!form.recordSelectForm()->currentRow().isValid());
        QCOMPARE(form.recordPropertiesAdministrationForm()->recordId(), QString());

        // The row that took its place answers a click.
        list->setCurrentIndex(model->index(kafa, nameColumn));
        // The click went to the same row number as before the removal, so a pane that compared
        // numbers alone would see no change. If Kafa was in row 3, row 3 now holds the former row
        // 4, and its name must appear.
        QCOMPARE(name->text(), next);
        QCOMPARE(mapper->currentIndex(), kafa);
    }

    void historyDetection()
    {
        AdminDbFixture db(AdminDbFixture::Sqlite);
        QVERIFY(db.isValid());
        TableAdministrationForm form;
        form.setTableName(QStringLiteral("item"));
        // setTableName() has already settled the tabs; asking once more must change nothing. For
        // item, tab 3 is History, after General, Properties and Graph. For tax, General is still
        // the only tab.
        form.detectHistoryTable();
        QVERIFY(form.tabWidget()->isTabEnabled(3));
        TableAdministrationForm taxes;
        taxes.setTableName(QStringLiteral("tax"));
        taxes.detectHistoryTable();
        QCOMPARE(taxes.tabWidget()->count(), 1);
    }

    void menuListsTables_data()
    {
        QTest::addColumn<QString>("tables");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one") << "item" << QStringList({"item"});
        // The text is cut at the commas and nothing else is done to it: " item" keeps its blank,
        // and two commas in a row give an empty name with an action of its own.
        QTest::newRow("blank and empty parts stay") << "subject, item,,tax" << QStringList({"subject", " item", "", "tax"});
        // The star means every table only when it is the whole text. Next to another name it is
        // taken as a name itself.
        QTest::newRow("star with more") << "*,item" << QStringList({"*", "item"});
    }
    void menuListsTables()
    {
        QFETCH(QString, tables);
        QFETCH(QStringList, names);
        AdminDbFixture db(AdminDbFixture::Sqlite);
        QVERIFY(db.isValid());
        TableAdministrationMenu menu;
        QCOMPARE(menu.objectName(), QStringLiteral("tableAdministrationMenu"));
        QSignalSpy changed(&menu, &TableAdministrationMenu::tablesChanged);
        menu.setTables(tables);
        menu.setTables(tables);
        // The repeated text is ignored. Since a changed text appends actions, taking it again
        // would double the menu.
        QCOMPARE(changed.count(), 1);
        const QList<QAction *> actions = menu.actions();
        QCOMPARE(actions.size(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            // The object name is the prefix plus the part as written, so code that looks an action
            // up must use the same spelling, blanks included.
            QCOMPARE(actions.at(i)->objectName(), QStringLiteral("tableAdministrationMenu_") + names.at(i));
            QCOMPARE(actions.at(i)->text(), Baza::instance()->trTableName(names.at(i)));
        }
    }

    // The menu names tables as the program's compiled Serbian catalogue does.
    void menuUsesDisplayNames()
    {
        AdminDbFixture db(AdminDbFixture::Sqlite);
        QVERIFY(db.isValid());
        // The catalogue is read from the program's resources, so these must be registered before
        // load() can find it.
        initAppResources();
        QTranslator serbian;
        QVERIFY(serbian.load(QStringLiteral(":/translation/sr-Latn-ME.qm")));
        QVERIFY(QCoreApplication::installTranslator(&serbian));
        TableAdministrationMenu menu;
        menu.setTables(QStringLiteral("item,item_history,subject_translation,nema_je"));
        QStringList texts;
        for (QAction *action : menu.actions())
            texts << action->text();
        QCoreApplication::removeTranslator(&serbian);
        // A companion is shown as its table's display name with the kind in brackets: item gives
        // "Artikli", item_history "Artikli [Istorija]". A name without a translation is shown as
        // it is.
        QCOMPARE(texts, QStringList({"Artikli", "Artikli [Istorija]", "Subjekti [Prevod]", "nema_je"}));
    }

    void menuStarListsEveryTable_data() { AdminDbFixture::addEngineRows(); }
    void menuStarListsEveryTable()
    {
        ADMIN_FIXTURE(db);
        TableAdministrationMenu menu;
        menu.setTables(QStringLiteral("*"));
        QStringList names;
        // Cutting the prefix off the object name gives back the plain table name, which the
        // translated text of the action would not.
        for (QAction *action : menu.actions())
            names << action->objectName().mid(int(strlen("tableAdministrationMenu_")));
        QCOMPARE(names, AdminSql::tables());
        // Companion tables are listed like the others, but the view tax_graph is not, as only real
        // tables can be administered here.
        QVERIFY(names.contains(QStringLiteral("item_property")));
        QVERIFY(!names.contains(QStringLiteral("tax_graph")));
        // Later texts append.
        menu.setTables(QStringLiteral("item"));
        QCOMPARE(menu.actions().size(), names.size() + 1);
    }

    // The button icons of every pane, the database menu's icon included,
    // are found once the program's resources are in.
    void iconsAreFound()
    {
        AdminDbFixture db(AdminDbFixture::Sqlite);
        QVERIFY(db.isValid());
        initAppResources();
        TableAdministrationForm form;
        SQLForm sql;
        QList<QPushButton *> buttons = form.findChildren<QPushButton *>() + sql.findChildren<QPushButton *>();
        // The expected number, 13, keeps the loop below from passing merely because it found no
        // buttons. The last 1 is the button of the SQL form. A new button in any pane changes this
        // sum.
        QCOMPARE(buttons.size(), 4 + 4 + 4 + 1);
        for (QPushButton *button : buttons)
            QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
        TableAdministrationMenu menu;
        QVERIFY(!menu.icon().isNull());
        // A resource that is not found gives a null image of size 0 by 0, so the size check covers
        // a missing file as well as a wrong one.
        for (const char *name : {":/RES/revert.png", ":/RES/Edit.png"})
            QCOMPARE(QImage(QLatin1String(name)).size(), QSize(32, 32));
    }

    void menuOpensIndependentWindows()
    {
        AdminDbFixture db(AdminDbFixture::Sqlite);
        QVERIFY(db.isValid());
        TableAdministrationMenu menu;
        menu.setTables(QStringLiteral("tax,item"));
        QAction *item = menu.findChild<QAction *>(QStringLiteral("tableAdministrationMenu_item"));
        QVERIFY(item);
        // Two triggers must give two windows; the second does not bring the first to the front
        // instead.
        item->trigger();
        item->trigger();
        const QList<TableAdministrationForm *> windows = openWindows();
        QCOMPARE(windows.size(), 2);
        QVERIFY(windows.at(0) != windows.at(1));
        for (TableAdministrationForm *window : windows) {
            QCOMPARE(window->objectName(), QStringLiteral("tableAdministrationForm_item"));
            QCOMPARE(window->tableName(), QStringLiteral("item"));
            // Titled as the menu names the table, not "Form".
            QCOMPARE(window->windowTitle(), Baza::instance()->trTableName(QStringLiteral("item")));
            QVERIFY(window->isVisible());
            // Without a parent the window is top-level and outlives the menu's own handling;
            // nothing but its closing ends it here.
            QVERIFY(!window->parent());
            QCOMPARE(window->model(), windows.at(0)->model());
        }
        // A filter typed in one window narrows the other.
        windows.at(0)->recordSelectForm()->setFilter(QStringLiteral("Kafa"));
        // The filter belongs to the shared model, so the second window is left with the single row
        // of Kafa though nobody typed in it.
        QCOMPARE(windows.at(1)->model()->rowCount(), 1);
        for (TableAdministrationForm *window : windows)
            window->close();
        // The windows need not be destroyed at once when they close, so the check keeps the event
        // loop running until none is left or its time is up.
        QTRY_COMPARE(openWindows().size(), 0);
    }

    // A closed window gives back what its rows took. The record form's item
    // box reads the items on to the one its line shows, the last of many;
    // closed, the window leaves the process about as large as before.
    void closedWindowGivesBackItsRows()
    {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer's allocator keeps freed blocks in quarantine and
        // counts memory its own way.
        QSKIP("Freed memory kept by the allocator is glibc's");
#endif
        // This case uses the plain fixture, because it needs the document and document_item tables
        // and fills item itself.
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        const int items = 120000;
        QSqlQuery fill(Baza::instance()->database());
        // The recursive query counts from 1 to 120000 and inserts all items in one statement. The
        // ids run in step with the names, so the last item is "Artikal 120000".
        QVERIFY2(fill.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                          "INSERT INTO item (id, code, name, price) SELECT i, 'A-' || i, 'Artikal ' || i, 1 "
                                          "FROM n")
                               .arg(items)),
                 qPrintable(fill.lastError().text()));
        QVERIFY(fill.exec(QStringLiteral("INSERT INTO document (id, issue_date) VALUES (1, '2026-01-10T10:00:00Z')")));
        // Both %1 marks take the same number: the one line of the document points to the last
        // item, which forces the item box to read through all those before it.
        QVERIFY(fill.exec(QStringLiteral("INSERT INTO document_item (id, document_id, item_id, description, quantity, price, "
                                         "discount) VALUES (1, 1, %1, 'Artikal %1', 1, 1, 0)")
                              .arg(items)));
        // Ends the statement while the query object stays in scope, before memory is measured.
        fill.finish();

        TableAdministrationMenu menu;
        menu.setTables(QStringLiteral("tax,document_item"));
        // Opens a window through the menu and returns it. Taking the first window of the list is
        // right only while no other is open, which is why the tax window must be gone before the
        // next call.
        const auto open = [&menu](const char *table) {
            menu.findChild<QAction *>(QStringLiteral("tableAdministrationMenu_") + QLatin1String(table))->trigger();
            const QList<TableAdministrationForm *> windows = openWindows();
            return windows.isEmpty() ? nullptr : windows.first();
        };
        // The first window's fonts, styles and kept statements stay for the
        // program's life.
        TableAdministrationForm *first = open("tax");
        QVERIFY(first);
        ClosedWindow::close(first);
        QCOMPARE(openWindows().size(), 0);

        // The baseline is taken after one window has come and gone, so that what a first window
        // leaves behind for good is not charged to the second.
        const double before = ResidentMemory::megabytes();
        TableAdministrationForm *lines = open("document_item");
        QVERIFY(lines);
        auto *list = lines->recordSelectForm()->findChild<QTableView *>(QStringLiteral("table"));
        // Choosing the only line makes it the current record, and the record form then fills its
        // item box.
        list->setCurrentIndex(lines->model()->index(0, lines->model()->fieldIndex(QStringLiteral("id"))));
        QCoreApplication::processEvents();
        // The position of item_id is taken from the database's record and not from the model,
        // because a relational model can name such a column after the field it displays.
        auto *box = qobject_cast<QComboBox *>(
            lines->recordEditForm()->findChild<QDataWidgetMapper *>()->mappedWidgetAt(
                Baza::instance()->database().record(QStringLiteral("document_item")).indexOf(QStringLiteral("item_id"))));
        QVERIFY(box);
        QCOMPARE(box->currentText(), QStringLiteral("Artikal %1").arg(items));
        // The count shows that the rows were really read up to the last item; the right text alone
        // would not prove it.
        QCOMPARE(box->count(), items);
        const double shown = ResidentMemory::megabytes();
        // The window must have taken a clear amount of memory, or the comparison after closing
        // would only measure noise.
        QVERIFY2(shown - before > 10, qPrintable(QString::number(shown - before)));

        ClosedWindow::close(lines);
        QCOMPARE(openWindows().size(), 0);
        const double after = ResidentMemory::megabytes();
        // At most a quarter of the growth may remain. With 100 MB before and 180 MB shown, the
        // window took 80 MB, so the process must end below 120 MB.
        QVERIFY2(after - before < (shown - before) / 4,
                 qPrintable(QStringLiteral("%1 MB before, %2 MB shown, %3 MB after").arg(before).arg(shown).arg(after)));
    }

    void administratorsOnly()
    {
        AdminDbFixture db(AdminDbFixture::Sqlite);
        QVERIFY(db.isValid());
        TableAdministrationMenu menu;
        menu.setTables(QStringLiteral("tax"));
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        // The forms sit inside a host widget, which owns them. They are not top-level, so the
        // window count further down is about the menu alone.
        auto *pane = new TableAdministrationForm(&host);
        auto *sql = new SQLForm(&host);
        layout->addWidget(pane);
        layout->addWidget(sql);
        host.show();
        // Both must be visible to begin with, or their hiding would prove nothing.
        QVERIFY(pane->isVisible() && sql->isVisible());

        // Withdrawn: panes hide and cannot be shown, the menu opens nothing.
        AdminRight::setGranted(false);
        // The forms react to the change of the right by themselves; nothing in the test tells them
        // to hide.
        QVERIFY(!pane->isVisible() && !pane->isEnabled() && !sql->isVisible());
        pane->show();
        QVERIFY(!pane->isVisible());
        QVERIFY(!menu.isEnabled());
        // trigger() reaches the action directly, without a click on the disabled menu, and still
        // no window may open.
        menu.findChild<QAction *>(QStringLiteral("tableAdministrationMenu_tax"))->trigger();
        QCOMPARE(openWindows().size(), 0);

        // Back with the right.
        AdminRight::setGranted(true);
        // The SQL form comes back though nobody called show() on it, so what was visible before
        // the right was withdrawn is visible again.
        QVERIFY(pane->isVisible() && pane->isEnabled() && sql->isVisible());
        QVERIFY(menu.isEnabled());
    }
};

QTEST_MAIN(TestTableAdmin)
#include "tst_tableadmin.moc"
