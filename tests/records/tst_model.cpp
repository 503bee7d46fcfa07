// The table model template without a database: row store, id index, model
// interface, single-row changes, lookups and the in-memory JSON merge.
#include "DbFixture.h"
#include "LogCapture.h"
#include "TestRows.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds rows in memory and drives TestItemModel with them, reading the outcome back through the
// model interface and its public members rows and rowsById. row() fills the columns first and sets
// InStep last, so a row looks as if it had been loaded. The tests share the counter
// TestItem::live, which cleanup() compares with 0 after each of them, so a row nobody deleted
// fails the test that made it. initTestCase() has to run first because the JSON merge depends on
// the column types registered there.
TestItem *row(int id, const QString &name, const QString &barcode = QString())
{
    auto *r = new TestItem;
    // Id 0 leaves the column out altogether: row(0, "new") has no id, rather than an id of 0.
    if (id)
        r->setValue("id", id);
    r->setValue("name", name);
    if (!barcode.isEmpty())
        r->setValue("barcode", barcode);
    // State comes last: setting an unseen column on a row in step moves it to Changed, so an
    // earlier call would not last.
    r->setState(Record::InStep);
    return r;
}

} // namespace

class TstModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        DbFixture::pinTimeZone();
        // The model's JSON merge converts members by these types.
        Record::registerColumnType("rt_item", "id", QMetaType::Int);
        // Together with id and price this covers the members that mergeJsonInMemory() sends.
        Record::registerColumnType("rt_item", "name", QMetaType::QString);
        Record::registerColumnType("rt_item", "price", QMetaType::Double);
    }

    // QtTest calls this after the test function has returned, when its local models are already
    // destroyed.
    void cleanup() { QCOMPARE(TestItem::live.loadAcquire(), 0); }

    void modelInterface()
    {
        TestItemModel model;
        // Attached before any row exists, so the tester also checks the signals of both additions;
        // a broken model rule fails the test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.addRow(row(1, "a"));
        model.addRow(row(2, "b"));
        QCOMPARE(model.rowCount(), 2);
        // A cell has no children. A non-zero answer here would make the table a tree.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QVERIFY(!model.parent(model.index(1, 1)).isValid());
        QVERIFY(!model.index(0, 3).isValid()); // column == columnCount
        QVERIFY(!model.index(2, 0).isValid());
        QVERIFY(!model.index(-1, 0).isValid());
        QCOMPARE(model.index(1, 0).internalPointer(), static_cast<void *>(model.rows.at(1)));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("b"));

        // Capturing starts here, so the messages can only come from the two at() calls. Out of
        // range means null and a debug line.
        LogCapture log;
        QVERIFY(!model.at(-1));
        QVERIFY(!model.at(2));
        QVERIFY(log.contains(QtDebugMsg, "invalid list index  -1"));
        QVERIFY(log.contains(QtDebugMsg, "invalid list index  2"));
    }

    void flagsFollowTheOwner()
    {
        OwnerRecord document;
        // The owner is declared before the model because locals are destroyed in reverse order, so
        // it outlives the model that refers to it.
        TestItemModel lines(&document);
        QCOMPARE(lines.parentRecord, static_cast<Record *>(&document));
        lines.addRow(row(1, "a"));
        const QModelIndex cell = lines.index(0, 1);
        QVERIFY(lines.flags(cell) & Qt::ItemIsEditable);
        // No signal or reset follows the change, and the same index is asked again: flags() has to
        // consult the owner on each call.
        document.closed = true;
        QVERIFY(!(lines.flags(cell) & Qt::ItemIsEditable));
        QVERIFY(lines.flags(cell) & Qt::ItemIsSelectable);
        QCOMPARE(lines.flags(QModelIndex()), Qt::ItemFlags());

        TestItemModel plain(new QObject(&document)); // a parent that is no record
        QVERIFY(!plain.parentRecord);
        lines.clear();
    }

    void addRowCases()
    {
        TestItemModel model;
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        LogCapture log;
        TestItem *a = row(1, "a");
        model.addRow(a);
        QVERIFY(log.contains(QtDebugMsg, "\"TestItemModel\" Add row to model {"));
        QVERIFY(a->hasObserver(&model));

        TestItem *fresh = row(0, "new");
        // Without an id the row goes from InStep to New and stays out of rowsById, so unsaved rows
        // cannot collide under key 0.
        model.addRow(fresh);
        QCOMPARE(fresh->state(), int(Record::New));
        QVERIFY(!model.rowsById.contains(0));
        QCOMPARE(model.rowCount(), 2);

        TestItem *twin = row(1, "twin");
        // With true the row goes to the front. The index then answers with the newcomer, although
        // the older row 1 is still shown.
        model.addRow(twin, true);
        QCOMPARE(model.at(0), twin);
        QCOMPARE(model.rowCount(), 3); // both copies of id 1 shown
        QCOMPARE(model.rowsById.value(1), static_cast<Record *>(twin));
        QCOMPARE(resets.count(), 3);
    }

    void replaceAndRemove()
    {
        TestItemModel model;
        model.addRow(row(1, "a"));
        model.addRow(row(2, "b"));
        model.addRow(row(3, "c"));

        LogCapture log;
        TestItem *stray = row(9, "stray");
        // An unknown id leaves the model unchanged and the new row unowned, so the caller has to
        // delete it.
        model.replaceRow(9, stray);
        QVERIFY(log.contains(QtCriticalMsg, "\"TestItemModel\"  not found... unable to replace row  9"));
        QCOMPARE(model.rowCount(), 3);
        delete stray; // still the caller's

        TestItem *b2 = row(2, "b2");
        // Four rows are alive before the call (1, 2, 3 and b2); releasing the old row 2 brings the
        // count back to 3.
        model.replaceRow(2, b2);
        QCOMPARE(model.at(1), b2);
        QCOMPARE(TestItem::live.loadAcquire(), 3); // the old row was released
        // Releasing the old row without comparing pointers would delete the very row being put in.
        model.replaceRow(2, b2); // the same object: kept
        QCOMPARE(model.at(1)->name(), QStringLiteral("b2"));

        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        log.clear();
        model.removeRow(7);
        QVERIFY(log.contains(QtDebugMsg, "Remove row from model"));
        QVERIFY(log.contains(QtCriticalMsg, "ID nije pronadjen za brisanje  7"));
        QCOMPARE(removed.count(), 0);

        // A row a form also holds survives the model letting it go.
        QObject form;
        TestItem *held = model.at(0);
        held->addObserver(&form);
        // The model gives up its own hold, but the form is still an observer, so the row is not
        // deleted and the live count stays 3.
        model.removeRow(1);
        QCOMPARE(removed.count(), 1);
        // Argument 1 of rowsRemoved is the first removed position, here 0.
        QCOMPARE(removed.first().at(1).toInt(), 0);
        QCOMPARE(TestItem::live.loadAcquire(), 3);
        QCOMPARE(held->name(), QStringLiteral("a"));

        // Row 3 has no holder besides the model, so it is deleted: 3 live rows become 2, b2 and
        // the held one.
        model.removeRow(3);
        QCOMPARE(TestItem::live.loadAcquire(), 2);
        QCOMPARE(model.rowCount(), 1);
        model.clear();
        QCOMPARE(TestItem::live.loadAcquire(), 1);
        held->removeObserver(&form);
        delete held;

        QSignalSpy removedAgain(&model, &QAbstractItemModel::rowsRemoved);
        model.clear();
        QCOMPARE(removedAgain.count(), 0);
    }

    void findAndFilter()
    {
        TestItemModel model;
        QVERIFY(!model.find("name", "a"));
        model.addRow(row(1, "a", "100"));
        model.addRow(row(2, "b", "200"));
        model.addRow(row(3, "a", "300"));
        QCOMPARE(model.find("name", "a")->id(), 1);
        QCOMPARE(model.find("barcode", "300")->id(), 3);
        QVERIFY(!model.find("barcode", "999"));

        // The barcode look-up goes through an index; it answers as the walk.
        TestItem *numeric = row(4, "n");
        numeric->setValue("barcode", 400);
        model.addRow(numeric);
        model.addRow(row(5, "dup", "100"));
        QCOMPARE(model.find("barcode", "400")->id(), 4); // an integer 400 equals the text
        QCOMPARE(model.find("barcode", "100")->id(), 1); // the first shown wins
        // The model is not told of this edit. A look-up of the old text must still skip row 1 and
        // reach row 5; the index is invalidated before the new text is looked up.
        model.at(0)->setValue("barcode", "101"); // edited in place
        QCOMPARE(model.find("barcode", "100")->id(), 5);
        model.invalidateIndexes();
        QCOMPARE(model.find("barcode", "101")->id(), 1);
        // Restores rows 1 to 3 with barcodes 100, 200 and 300 for the filter checks.
        model.removeRow(5);
        model.removeRow(4);
        model.at(0)->setValue("barcode", "100");
        model.invalidateIndexes();

        QMultiMap<QString, QVariant> criteria;
        // Empty criteria match every row.
        QCOMPARE(model.filter(criteria).keys(), (QList<int>{1, 2, 3}));
        criteria.insert("barcode", "100");
        criteria.insert("barcode", "200");
        QCOMPARE(model.filter(criteria).keys(), (QList<int>{1, 2})); // either value
        criteria.insert("name", "b");
        QCOMPARE(model.filter(criteria).keys(), (QList<int>{2})); // and every column
    }

    void mergeJsonInMemory()
    {
        TestItemModel model;
        TestItem *a = row(1, "a");
        model.addRow(a);
        // Created after addRow(), so the reset from that call is not counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QJsonArray array;
        array.append(QJsonObject{{"id", 1}, {"name", "A"}});
        array.append(QJsonObject{{"name", "fresh"}, {"price", 2.5}});
        model.mergeJson(array);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.at(0), a); // changed in place
        QCOMPARE(a->name(), QStringLiteral("A"));
        QVERIFY(a->isModified());
        QCOMPARE(model.at(1)->state(), int(Record::New));
        QCOMPARE(model.at(1)->value("price").toDouble(), 2.5);
        QCOMPARE(resets.count(), 1); // only the added row resets
    }
};

// A Q_OBJECT class defined in a .cpp file needs its generated .moc included after the class.
QTEST_MAIN(TstModel)
#include "tst_model.moc"
