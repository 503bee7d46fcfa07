// The capacity gauge offscreen: binding by path, the bar and the spin box
// following the counter, and an operator's edit as the only value that
// goes back to the counter.
#include "LogCapture.h"
#include "Object.h"
#include "Stock.h"
#include "StockForm.h"

#include <QGroupBox>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

// Drives a form and two counters from both ends: a setter on a counter must show in the form's
// widgets, and a value set on the spin box must arrive in the counter. The counters are published
// under registry paths once and shared by the tests, so init() puts their numbers back, while each
// test makes its own form. The widgets are found by object name, which ties the tests to the names
// given in the form.
class TestStockForm : public QObject
{
    Q_OBJECT

    Stock *parking = nullptr;
    Stock *garage = nullptr;
    QObject *other = nullptr;

    static QProgressBar *bar(StockForm &form) { return form.findChild<QProgressBar *>("stock"); }
    static QSpinBox *spin(StockForm &form) { return form.findChild<QSpinBox *>("occupied"); }
    static QString title(StockForm &form) { return form.findChild<QGroupBox *>("group")->title(); }

private slots:
    void initTestCase()
    {
        parking = new Stock(this);
        parking->setObjectName("Parking");
        garage = new Stock(this);
        garage->setObjectName("Garaza");
        other = new QObject(this);
        other->setObjectName("nesto");
        Object::registerObject("/sf/parking", parking);
        Object::registerObject("/sf/garage", garage);
        Object::registerObject("/sf/other", other);
    }

    // QtTest calls this before each test function and data row. Without it the 120 left in parking
    // by onlyTheOperatorWritesBack would fail the 42 expected later.
    void init()
    {
        LogCapture log;
        log.setQuiet(true);
        parking->setCapacity(100);
        parking->setOccupied(42);
        garage->setCapacity(0);
        garage->setOccupied(0);
    }

    void showsTheCounter()
    {
        StockForm form;
        QCOMPARE(form.objectName(), QString("StockForm"));
        QCOMPARE(title(form), QString("Forma nije konfigurisana"));
        form.setViewee("/sf/parking");
        QCOMPARE(title(form), QString("Parking"));
        QCOMPARE(bar(form)->text(), QString("42/100 (42%)"));
        QCOMPARE(spin(form)->value(), 42);
        QCOMPARE(spin(form)->maximum(), 100);

        parking->setCapacity(200);
        QCOMPARE(bar(form)->maximum(), 200);
        QCOMPARE(spin(form)->maximum(), 200);
        parking->occupy(8);
        QCOMPARE(bar(form)->text(), QString("50/200 (25%)"));
    }

    void unlimitedCounter()
    {
        StockForm form;
        form.setViewee("/sf/garage");
        // With both ends at 0 a QProgressBar shows a busy indicator instead of a share.
        QCOMPARE(bar(form)->minimum(), 0);
        QCOMPARE(bar(form)->maximum(), 0);
        QCOMPARE(spin(form)->maximum(), 0);
    }

    void wrongPathsLeaveItUnbound_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::newRow("nothing there") << "/sf/none" << "StockForm: /sf/none nije pronadjen";
        QTest::newRow("not a counter") << "/sf/other" << "StockForm: nesto nije klase Stock,";
    }
    void wrongPathsLeaveItUnbound()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        LogCapture log;
        log.setQuiet(true);
        StockForm form;
        form.setViewee(path);
        QVERIFY2(log.contains(QtCriticalMsg, error), qPrintable(log.dump()));
        QCOMPARE(title(form), QString("Forma nije konfigurisana"));
        QVERIFY(!form.stock());
    }

    // The operator's number reaches the counter; a number the spin box only
    // clamped to its range does not.
    void onlyTheOperatorWritesBack()
    {
        StockForm form;
        form.setViewee("/sf/parking");
        QSignalSpy occupied(parking, &Stock::occupiedChanged);

        spin(form)->setValue(60); // as typed
        QCOMPARE(parking->occupied(), 60);
        QCOMPARE(occupied.count(), 1);
        QCOMPARE(bar(form)->value(), 60);

        parking->setOccupied(120); // more than the capacity
        QCOMPARE(spin(form)->value(), 100);
        QCOMPARE(bar(form)->value(), 100);
        parking->setCapacity(50);
        // Lowering the maximum makes the spin box go from 100 to 50 by itself and emit
        // valueChanged as for an edit, yet the counter must keep 120.
        QCOMPARE(spin(form)->value(), 50);
        QCOMPARE(parking->occupied(), 120);
        parking->setCapacity(150);
        // Room for 150 brings back the counter's own 120, not the clamped 50.
        QCOMPARE(spin(form)->value(), 120);
        QCOMPARE(parking->occupied(), 120);
        // One change from the edit to 60 and one from setOccupied(120); the clamping added none.
        QCOMPARE(occupied.count(), 2);
    }

    // Bound again: the first counter no longer drives nor receives.
    void secondBindingReleasesTheFirst()
    {
        StockForm form;
        form.setViewee("/sf/parking");
        form.setViewee("/sf/garage");
        // init() left a maximum of 0, which would clamp the 3 below.
        garage->setCapacity(10);
        spin(form)->setValue(3);
        QCOMPARE(garage->occupied(), 3);
        QCOMPARE(parking->occupied(), 42);
        // 7 fits the new range of 10, so a connection left over would show as 7 and not be hidden
        // by clamping.
        parking->setOccupied(7);
        QCOMPARE(spin(form)->value(), 3);
    }
};

QTEST_MAIN(TestStockForm)
#include "tst_stockform.moc"
