// The barcode editor: what it refuses, what one insert stores, a store that
// fails (a barcode that exists already), the listing of an item's barcodes
// and the item search.
#include "FakeStockCore.h"
#include "Item.h"
#include "ItemBarcodeForm.h"
#include "ItemModel.h"
#include "ItemPicker.h"
#include "LogCapture.h"
#include "MasterFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QtTest>

namespace {

void setQuantity(QWidget *form, const QString &text)
{
    form->findChild<QLineEdit *>(QStringLiteral("quantity"))->setText(text);
}

int listed(QWidget *form)
{
    // A view without a model gives -1, which keeps "nothing was ever listed" apart from an empty
    // list.
    const QAbstractItemModel *model = form->findChild<QTableView *>(QStringLiteral("tableView"))->model();
    return model ? model->rowCount() : -1;
}

QString itemName(QWidget *form)
{
    return form->findChild<QLabel *>(QStringLiteral("itemName"))->text();
}

// The form's message line, while it shows.
QString told(QWidget *form)
{
    // isVisibleTo() asks whether the label would show along with the form, so this works even
    // while the form itself is hidden.
    auto *label = form->findChild<QLabel *>(QStringLiteral("message"));
    return label && label->isVisibleTo(form) ? label->text() : QString();
}

void flushDeletes()
{
    // Delivers pending deletions at once, so a form that has closed itself is gone and its
    // QPointer null without running an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// A form that stores its barcode deletes itself. Tests that insert therefore create it with new
// and watch it through a QPointer; the test deletes only forms that are still open.
class TestItemBarcodeForm : public QObject
{
    Q_OBJECT

private slots:
    // The runner is shared by the whole program, so it is reset even after a failed test, before
    // the next one could search with it.
    void cleanup() { ItemPicker::setRunner(nullptr); }

    void refusals_data()
    {
        QTest::addColumn<int>("itemId");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        // Each row breaks a single rule, so the message shows which check refused. An item id of 0
        // means that no item is set at all.
        QTest::newRow("no item") << 0 << "123" << "1" << "Morate odabrati artikal";
        QTest::newRow("no barcode") << 1 << "" << "1" << "Morate unijeti barkod";
        QTest::newRow("zero") << 1 << "123" << "0" << "Morate unijeti faktor konverzije";
        QTest::newRow("negative") << 1 << "123" << "-2" << "Morate unijeti faktor konverzije";
    }
    void refusals()
    {
        QFETCH(int, itemId);
        QFETCH(QString, barcode);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec("INSERT INTO item (id, code, name, price) VALUES (1, 'G1', 'Guma', 80)"));
        // Must exist before the insert: its constructor makes it the current core, which is how
        // the form's barcodes reach it.
        FakeStockCore core;
        QPointer<ItemBarcodeForm> form = new ItemBarcodeForm;
        form->show();
        form->setBarcode(barcode);
        if (itemId)
            form->setItemId(itemId);
        setQuantity(form, quantity);
        LogCapture log;
        form->on_insert_clicked();
        QVERIFY2(log.contains(QtCriticalMsg, "ItemBarcodeForm\" " + message), qPrintable(log.dump()));
        QCOMPARE(told(form), message);
        QVERIFY(core.stored.isEmpty());
        // Had the form scheduled its own deletion, this would carry it out and the next check
        // would find a null pointer.
        flushDeletes();
        QVERIFY(form && form->isVisible());
        QCOMPARE(db.cli("SELECT COUNT(*) FROM item_barcode"), QStringList{"0"});
        delete form;
    }

    void insertStoresOneRow_data() { DbFixture::addEngineRows(); }
    void insertStoresOneRow()
    {
        MASTER_FIXTURE(db);
        QVERIFY(db.exec("INSERT INTO item (id, code, name, price) VALUES (1, 'G1', 'Guma', 80);"
                        "INSERT INTO item_barcode (id, item_id, barcode, quantity) VALUES (50, 1, '3870001', 6)"));
        FakeStockCore core;

        // Half a unit per scan, the barcode kept as typed.
        QPointer<ItemBarcodeForm> form = new ItemBarcodeForm;
        form->setBarcode(QStringLiteral(" 3870002"));
        // Setting the item lists its barcodes, here the one row inserted above.
        form->setItemId(1);
        QCOMPARE(listed(form), 1);
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("barcode"))->text(), QStringLiteral(" 3870002"));
        setQuantity(form, QStringLiteral("0.5"));
        form->show();
        // Enter in the barcode field (a scanner ends with it) confirms.
        QTest::keyClick(form->findChild<QLineEdit *>(QStringLiteral("barcode")), Qt::Key_Return);
        QCOMPARE(core.stored.size(), 1);
        // The quantity is read in thousandths, so 0.5 becomes 500 and compares as text on both
        // engines. The leading blank of the barcode has to survive in the table.
        QCOMPARE(db.cli(QString("SELECT item_id, barcode, %1, package FROM item_barcode WHERE id = %2")
                            .arg(db.whole("quantity * 1000"))
                            .arg(core.stored.first())),
                 QStringList{"1| 3870002|500|0"});
        // After a successful insert the form closes and deletes itself.
        flushDeletes();
        QVERIFY(form.isNull());

        // A barcode another row has: not stored, the form stays for a retry.
        form = new ItemBarcodeForm;
        form->show();
        form->setItemId(1);
        // Row 50 already has this barcode. It is typed into the field here, and barcode() must
        // follow the field.
        form->findChild<QLineEdit *>(QStringLiteral("barcode"))->setText(QStringLiteral("3870001"));
        QCOMPARE(form->barcode(), QStringLiteral("3870001"));
        // The failed save logs errors that are expected, so they are kept out of the test's
        // output.
        LogCapture quiet;
        quiet.setQuiet(true);
        form->on_insert_clicked();
        flushDeletes();
        QVERIFY(form && form->isVisible());
        // The cashier reads that it was not stored, and the table's reason.
        QVERIFY2(told(form).startsWith(QString::fromUtf8("Barkod nije sačuvan: ")), qPrintable(told(form)));
        // The fixed beginning has 21 characters, so more than 25 means that a reason follows it.
        QVERIFY2(told(form).size() > 25, qPrintable(told(form)));
        QCOMPARE(core.stored.size(), 1);
        // Two rows: the one from the setup and the one stored by the first form.
        QCOMPARE(db.cli("SELECT COUNT(*) FROM item_barcode"), QStringList{"2"});
        delete form;
    }

    void listingAndSearch()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec("INSERT INTO item (id, code, name, price) VALUES (1, 'G1', 'Guma', 80), (2, 'F2', 'Felna', 45);"
                        "INSERT INTO item_barcode (item_id, barcode, quantity) VALUES (2, 'a', 1), (2, 'b', 6)"));
        // Asked for only after the items are in the table, as the runner below takes its item from
        // this model.
        ItemModel::instance();
        ItemBarcodeForm form;
        QSignalSpy items(&form, &ItemBarcodeForm::itemIdChanged);

        // Opened for an unknown code with no item, then the item is searched.
        form.setBarcode(QStringLiteral("999"));
        // The runner takes the place of the search dialog and answers at once: accepted, with item
        // 2.
        ItemPicker::setRunner([](const QString &) {
            return ItemPicker::Choice{true, static_cast<Item *>(ItemModel::instance()->rowsById.value(2))};
        });
        form.on_search_clicked();
        QCOMPARE(form.itemId(), 2);
        QCOMPARE(itemName(&form), QStringLiteral("F2 (id: 2)\nFelna"));
        QCOMPARE(listed(&form), 2);
        // Choosing an item must not lose the barcode the form was opened with.
        QCOMPARE(form.barcode(), QStringLiteral("999"));

        // The same id again does not list anew; an unknown id changes nothing.
        QVERIFY(db.exec("INSERT INTO item_barcode (item_id, barcode, quantity) VALUES (2, 'c', 1)"));
        form.setItemId(2);
        QCOMPARE(listed(&form), 2);
        LogCapture log;
        form.setItemId(404);
        QVERIFY(log.contains(QtCriticalMsg, "Nije pronadjen artikal id:  404"));
        QCOMPARE(form.itemId(), 2);
        // Only the search changed the item; neither the repeated id nor the unknown one signals.
        QCOMPARE(items.count(), 1);

        // Accepted with nothing chosen, then cancelled.
        ItemPicker::setRunner([](const QString &) { return ItemPicker::Choice{true, nullptr}; });
        form.on_search_clicked();
        // The label falls back to the prompt, but the item id stays as it was.
        QCOMPARE(itemName(&form), QStringLiteral("Odaberite artikal..."));
        QCOMPARE(form.itemId(), 2);
        ItemPicker::setRunner([](const QString &) { return ItemPicker::Choice{}; });
        form.on_search_clicked();
        QCOMPARE(itemName(&form), QStringLiteral("Odaberite artikal..."));
    }

    void keys()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec("INSERT INTO item (id, code, name, price) VALUES (1, 'G1', 'Guma', 80)"));
        FakeStockCore core;
        QPointer<ItemBarcodeForm> form = new ItemBarcodeForm;
        form->setItemId(1);
        form->show();
        form->activateWindow();
        // Keys sent to the window reach the focused field only when the window is active, so
        // typing has to wait for that.
        QVERIFY(QTest::qWaitForWindowActive(form));
        auto *barcode = form->findChild<QLineEdit *>(QStringLiteral("barcode"));
        barcode->setFocus();
        // No quantity is typed, so the form's starting value must be one it accepts, since zero is
        // refused.
        QTest::keyClicks(barcode, QStringLiteral("4711"));
        // Sent to the window and not to the field, so the key takes the route of a real one.
        // Key_Enter with the keypad modifier is the keypad's key, distinct from Key_Return above.
        QTest::keyClick(form->windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(core.stored.size(), 1);
        QTRY_VERIFY(form.isNull());

        form = new ItemBarcodeForm;
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(form.isNull());
        // Still the one barcode from before: Escape closed the second form without storing.
        QCOMPARE(core.stored.size(), 1);
    }
};

QTEST_MAIN(TestItemBarcodeForm)
#include "tst_itembarcodeform.moc"
