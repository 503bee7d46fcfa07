// The barcode and stock look-up dialogs: literal, case-sensitive filtering
// on their own column, the grouped cells, and the advanced item search with
// its stored options and statement, confirmed by either Enter key.
#include "Item.h"
#include "ItemBarcodeSearchForm.h"
#include "ItemSearchForm.h"
#include "ItemStockSearchForm.h"
#include "LogCapture.h"
#include "MasterFixture.h"
#include "ScreenFit.h"
#include "TempWorkDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

QAbstractItemModel *tableModel(QWidget *form)
{
    return form->findChild<QTableView *>(QStringLiteral("tableView"))->model();
}

QStringList column(QWidget *form, int column)
{
    QAbstractItemModel *model = tableModel(form);
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

void type(QWidget *form, const char *name, const QString &text)
{
    form->findChild<QLineEdit *>(QLatin1String(name))->setText(text);
}

} // namespace

class TestLookupDialogs : public QObject
{
    Q_OBJECT

private:
    bool fill(MasterFixture &db)
    {
        return db.exec(
            "INSERT INTO item (id, type_id, code, part_number, name, price, description, status_id) VALUES "
            "(1, 1, 'A1', 'PN-1', 'Guma Zimska', 80, 'za snijeg', 1), (2, 1, 'B2', NULL, 'guma ljetna', 60, NULL, 1), "
            "(3, 1, 'C3', NULL, 'Ulje 5W-30', 12.5, NULL, 1), (4, 1, 'D4', NULL, 'Guma stara', 10, NULL, 2), "
            "(9, 0, 'G', NULL, 'Gume', 0, NULL, 1);"
            "INSERT INTO item_barcode (item_id, barcode, quantity) VALUES (1, '3850001', 1), (2, '3850002', 1), "
            "(3, 'AB%*', 1);"
            "INSERT INTO subject (id, name) VALUES (1, 'Magacin A'), (2, 'Magacin B'), (5, 'Polica 1');"
            "INSERT INTO item_stock (id, item_id, subject_id, quantity, location_id, color, size) VALUES "
            "(1, 1, 1, 4, 5, 'crna', '16'), (2, 1, 2, 2, NULL, 'crna', '17'), "
            "(3, 2, 1, 7, NULL, NULL, NULL)");
    }

private slots:
    // Line edits with a clear button fade it in and out through an
    // animation Qt creates without a parent and frees only when it has run
    // to its end in an event loop; the dialogs' fields start such fades
    // when typed into. The event loop runs long enough here for the last
    // ones to end (and free themselves) before the program does.
    void cleanupTestCase() { QTest::qWait(400); }

    void barcodeFilter()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(fill(db));
        ItemBarcodeSearchForm form;
        QCOMPARE(form.objectName(), QStringLiteral("ItemBarcodeSearchForm"));
        QCOMPARE(tableModel(&form)->rowCount(), 3);
        QCOMPARE(tableModel(&form)->columnCount(), 3);
        type(&form, "lineEdit", "385");
        QCOMPARE(column(&form, 0), QStringList({"3850001", "3850002"}));
        QCOMPARE(column(&form, 1), QStringList({"Guma Zimska", "guma ljetna"}));
        type(&form, "lineEdit", "ab");
        QCOMPARE(tableModel(&form)->rowCount(), 0);
        type(&form, "lineEdit", "%");
        QCOMPARE(column(&form, 0), QStringList({"AB%*"}));
        type(&form, "lineEdit", "*");
        QCOMPARE(column(&form, 0), QStringList({"AB%*"}));
        type(&form, "lineEdit", "nema");
        QCOMPARE(tableModel(&form)->rowCount(), 0);
        type(&form, "lineEdit", "");
        QCOMPARE(tableModel(&form)->rowCount(), 3);
        form.show();
        QTest::keyClick(&form, Qt::Key_Escape);
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    void stockFilterAndCells()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(fill(db));
        ItemStockSearchForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Pretraga zaliha"));
        QCOMPARE(tableModel(&form)->columnCount(), 6);
        QCOMPARE(tableModel(&form)->rowCount(), 3);
        type(&form, "lineEdit", "Guma");
        QCOMPARE(tableModel(&form)->rowCount(), 2); // case-sensitive: "guma ljetna" is out
        const QString place = tableModel(&form)->index(0, 2).data().toString();
        QCOMPARE(place, QStringLiteral("Magacin A\nPolica 1"));
        const QString variant = tableModel(&form)->index(0, 3).data().toString();
        QVERIFY2(variant.contains("crna") && variant.contains("16"), qPrintable(variant));
        QCOMPARE(tableModel(&form)->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Magacin\nLokacija"));
        form.show();
        form.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }

    void advancedSearch()
    {
        TempWorkDir dir;
        QVERIFY(QDir().mkpath("data"));
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(fill(db));
        ItemSearchForm form;
        form.show();
        // Designed 647×810: on a smaller screen it opens inside the work area.
        QVERIFY(ScreenFit::availableGeometry(&form).contains(form.frameGeometry()));
        QAbstractItemModel *model = tableModel(&form);
        QCOMPARE(model->rowCount(), 0); // nothing runs before the first edit

        // Defaults: the name only, case-insensitive; one row per stock row,
        // none for groups or inactive items.
        type(&form, "name", "guma");
        model = tableModel(&form);
        QCOMPARE(model->rowCount(), 3);
        QVERIFY(form.item);
        QCOMPARE(form.item->id(), 1);
        QCOMPARE(form.findChild<QLabel *>("currentName")->text(), QStringLiteral("A1\nGuma Zimska"));
        QTableView *table = form.findChild<QTableView *>("tableView");
        QVERIFY(!table->isColumnHidden(0) && !table->isColumnHidden(3) && !table->isColumnHidden(6));
        QVERIFY(table->isColumnHidden(1) && table->isColumnHidden(7));

        // Down in the name field walks the rows, not the text.
        QTest::keyClick(form.findChild<QLineEdit *>("name"), Qt::Key_Down);
        QTest::keyClick(form.findChild<QLineEdit *>("name"), Qt::Key_Down);
        QCOMPARE(form.item->id(), 2);
        QCOMPARE(form.findChild<QLineEdit *>("name")->text(), QStringLiteral("guma"));

        // Nothing found keeps the chosen item.
        type(&form, "name", "nema toga");
        QCOMPARE(tableModel(&form)->rowCount(), 0);
        QCOMPARE(form.item->id(), 2);

        // Filters: a price bound that is not a number imposes none.
        type(&form, "name", "");
        type(&form, "priceMin", "abc");
        type(&form, "priceMax", "70");
        QCOMPARE(column(&form, 3), QStringList({"guma ljetna", "Ulje 5W-30"}));
        type(&form, "priceMax", "");
        type(&form, "itemId", "x");
        QCOMPARE(tableModel(&form)->rowCount(), 4);
        type(&form, "itemId", "3");
        QCOMPARE(column(&form, 3), QStringList({"Ulje 5W-30"}));
        type(&form, "itemId", "");

        form.findChild<QToolButton *>("confirm")->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }

    // "Potvrdi izbor" answers the keypad's Enter and the main Return key
    // that a cashier's keyboard sends, typed in the name field.
    void confirmByEitherEnter_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }

    void confirmByEitherEnter()
    {
        QFETCH(int, key);
        TempWorkDir dir;
        QVERIFY(QDir().mkpath("data"));
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(fill(db));
        ItemSearchForm form;
        form.show();
        QApplication::setActiveWindow(&form);
        if (!QTest::qWaitForWindowActive(&form))
            QSKIP("the window system made the dialog no active window");
        QLineEdit *name = form.findChild<QLineEdit *>("name");
        name->setFocus();
        QTest::keyClicks(name, "ulje");
        QVERIFY(form.item);
        QTest::keyClick(name, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QTRY_COMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.item->id(), 3);
        QVERIFY(!form.isVisible());
    }

    void storedOptionsAndIgnoredCharacters()
    {
        TempWorkDir dir;
        QVERIFY(QDir().mkpath("data"));
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(fill(db));
        {
            QSettings settings("./data/settings.ini", QSettings::IniFormat);
            settings.setValue("itemsearch/ignoreString", "-' ");
            settings.setValue("itemsearch/sqlPercent", "");
            settings.setValue("itemsearch/showFields", 2 | 8);
            settings.setValue("itemsearch/searchFields", 8 | 2);
        }
        ItemSearchForm form;
        form.show();
        QVERIFY(form.findChild<QCheckBox *>("showCode")->isChecked());
        QVERIFY(!form.findChild<QCheckBox *>("showID")->isChecked());
        QVERIFY(form.findChild<QCheckBox *>("searchCode")->isChecked());
        // The apostrophe among the ignored characters is bound, not pasted.
        QVERIFY2(!form.statementText().contains("'''"), qPrintable(form.statementText()));
        LogCapture log;
        // An empty wildcard text lets the typed characters match in order.
        type(&form, "name", "u5w");
        QVERIFY2(!log.contains(QtCriticalMsg, ""), qPrintable(log.dump()));
        QCOMPARE(column(&form, 3), QStringList({"Ulje 5W-30"}));
        // Ignored characters are removed from both sides.
        type(&form, "name", "5w-'30");
        QCOMPARE(column(&form, 3), QStringList({"Ulje 5W-30"}));
        // The code is a search column too.
        type(&form, "name", "b2");
        QCOMPARE(column(&form, 3), QStringList({"guma ljetna"}));

        // No search column: preparing fails, every search fails, the table is empty.
        form.findChild<QCheckBox *>("searchName")->setChecked(false);
        form.findChild<QCheckBox *>("searchCode")->setChecked(false);
        form.findChild<QToolButton *>("saveConfig")->click();
        type(&form, "name", "g");
        QCOMPARE(tableModel(&form)->rowCount(), 0);
        QSettings settings("./data/settings.ini", QSettings::IniFormat);
        QCOMPARE(settings.value("itemsearch/searchFields").toInt(), 0);
        QCOMPARE(settings.value("itemsearch/showFields").toInt(), 2 | 8);

        form.findChild<QToolButton *>("cancel")->click();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(!form.item);
    }
};

QTEST_MAIN(TestLookupDialogs)
#include "tst_lookupdialogs.moc"
