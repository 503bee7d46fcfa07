// The capacity counter: the signals of each move in their order, the
// answers and refusals of its questions and reservations, and the
// occupancy kept in a value logger under the counter's name on both
// engines.
#include "DbFixture.h"
#include "LogCapture.h"
#include "LoggerRows.h"
#include "SignalLog.h"
#include "Stock.h"
#include "ValueLogger.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Runs "method count" steps on the counter, e.g. "occupy 1".
void run(Stock &stock, const QStringList &steps)
{
    // A step needs a method name and a number with one blank between them. The methods are called
    // by name and their return values are dropped, so a refused reservation does not stop the run;
    // an unknown method does.
    for (const QString &step : steps) {
        const QStringList parts = step.split(' ');
        const QByteArray method = parts.at(0).toLatin1();
        QVERIFY2(QMetaObject::invokeMethod(&stock, method.constData(), Q_ARG(int, parts.at(1).toInt())),
                 qPrintable(step));
    }
}

} // namespace

// The expected numbers follow from four counts. Engaged is occupied plus reserved space, available
// space is capacity minus engaged, and available items are occupied minus reserved items. Vacant
// is capacity minus occupied and is signalled in rows that set a capacity.
class TestStock : public QObject
{
    Q_OBJECT

private slots:
    void signalsOfEachMove_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        // 9 + 1 reaches the capacity of 10, so vacant and available both fall to 0. full() comes
        // last, when the numbers are already the new ones.
        QTest::newRow("the last place") << QStringList{"setCapacity 10", "setOccupied 9"} << QStringList{"occupy 1"}
                                        << QStringList{"occupiedChanged(10)", "engagedChanged(10)", "vacantChanged(0)",
                                                       "availableSpaceChanged(0)", "availableItemChanged(10)", "full()"};
        // endFull() comes before the numbers, the mirror image of full(), which comes after them.
        QTest::newRow("leaving full") << QStringList{"setCapacity 10", "setOccupied 10"} << QStringList{"vacate 1"}
                                      << QStringList{"endFull()", "occupiedChanged(9)", "engagedChanged(9)", "vacantChanged(1)",
                                                     "availableSpaceChanged(1)", "availableItemChanged(9)"};
        // The counter is full through 9 occupied and 1 reserved, but endFull() goes by occupancy,
        // which was not at 10, so it is not sent. Engaged is then 8 + 1 = 9.
        QTest::newRow("full by a reservation, not by occupancy")
            << QStringList{"setCapacity 10", "setOccupied 9", "reserveSpace 1"} << QStringList{"vacate 1"}
            << QStringList{"occupiedChanged(8)", "engagedChanged(9)", "vacantChanged(2)", "availableSpaceChanged(1)",
                           "availableItemChanged(8)"};
        // Confirming first releases the reservation and then occupies. Engaged goes from 10 to 9
        // and back to 10, and one place looks free in between, so a listener must not take the
        // middle value as final.
        QTest::newRow("confirmed into the last place: full again")
            << QStringList{"setCapacity 10", "setOccupied 9", "reserveSpace 1"} << QStringList{"confirmReservedSpace 1"}
            << QStringList{"reservedSpaceChanged(0)", "engagedChanged(9)", "availableSpaceChanged(1)", "occupiedChanged(10)",
                           "engagedChanged(10)", "vacantChanged(0)", "availableSpaceChanged(0)", "availableItemChanged(10)", "full()"};
        // Releasing the single reservation brings engaged to 0 and sends empty() before the
        // arrival sends endEmpty(). With no capacity set, available space ends at 0 - 1 = -1.
        QTest::newRow("confirmed from nothing: empty for a moment")
            << QStringList{"reserveSpace 1"} << QStringList{"confirmReservedSpace 1"}
            << QStringList{"reservedSpaceChanged(0)", "engagedChanged(0)", "availableSpaceChanged(0)", "empty()", "endEmpty()",
                           "occupiedChanged(1)", "engagedChanged(1)", "availableSpaceChanged(-1)", "availableItemChanged(1)"};
        // Occupancy is not held at zero: it becomes -1, and available space is 0 - (-1) = 1.
        QTest::newRow("vacate below zero") << QStringList{} << QStringList{"vacate 1"}
                                           << QStringList{"endEmpty()", "occupiedChanged(-1)", "engagedChanged(-1)",
                                                          "availableSpaceChanged(1)", "availableItemChanged(-1)"};
        QTest::newRow("back to empty") << QStringList{"setCapacity 5", "setOccupied 1"} << QStringList{"vacate 1"}
                                       << QStringList{"occupiedChanged(0)", "engagedChanged(0)", "vacantChanged(5)",
                                                      "availableSpaceChanged(5)", "availableItemChanged(0)", "empty()"};
        QTest::newRow("capacity below occupancy") << QStringList{"setOccupied 5"} << QStringList{"setCapacity 3"}
                                                  << QStringList{"capacityChanged(3)"};
        // An equal value is no change, so nothing is sent.
        QTest::newRow("same occupancy") << QStringList{"setOccupied 5"} << QStringList{"setOccupied 5"} << QStringList{};
        QTest::newRow("negative capacity") << QStringList{"setCapacity 4"} << QStringList{"setCapacity -1"} << QStringList{};
        // All three steps are refused: 2 of 2 places are taken, and there is no reservation to
        // confirm or to give back.
        QTest::newRow("no space to reserve") << QStringList{"setCapacity 2", "setOccupied 2"}
                                             << QStringList{"reserveSpace 1", "confirmReservedSpace 1", "reserveSpace -1"}
                                             << QStringList{};
        QTest::newRow("item reservations") << QStringList{"setOccupied 2"}
                                           << QStringList{"reserveItem 1", "cancelReservedItem -1", "reserveItem 1",
                                                          "reserveItem -5", "cancelReservedItem 9", "confirmReservedItem 9"}
                                           << QStringList{"reservedItemChanged(1)", "reservedItemChanged(2)",
                                                          "reservedItemChanged(-3)"};
        // The two reserved items are released first and then leave: 3 - 2 = 1 occupied. Releasing
        // items sends no engagedChanged of its own, since engaged counts reserved space and not
        // items.
        QTest::newRow("departures confirmed") << QStringList{"setOccupied 3", "reserveItem 2"}
                                              << QStringList{"confirmReservedItem 2"}
                                              << QStringList{"reservedItemChanged(0)", "occupiedChanged(1)", "engagedChanged(1)",
                                                             "availableSpaceChanged(-1)", "availableItemChanged(1)"};
    }
    void signalsOfEachMove()
    {
        QFETCH(QStringList, setup);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        LogCapture log;
        log.setQuiet(true);
        Stock stock;
        stock.setObjectName("parking");
        run(stock, setup);
        // The log is attached after the setup, so the setup's own signals stay out of the list.
        SignalLog signalLog(&stock, QObject::staticMetaObject);
        run(stock, steps);
        QCOMPARE(signalLog.entries, expected);
    }

    void answersAndRefusals()
    {
        LogCapture log;
        log.setQuiet(true);
        Stock unlimited;
        unlimited.setOccupied(50);
        // A capacity of 0 means no limit, so any count fits and the counter does not become full.
        // Available space is still calculated, as 0 - 50 - 1000 = -1050.
        QVERIFY(unlimited.canOccupy(1000));
        QVERIFY(unlimited.reserveSpace(1000));
        QVERIFY(!unlimited.isFull());
        QCOMPARE(unlimited.availableSpace(), -1050);

        Stock stock;
        stock.setObjectName("garaza");
        stock.setCapacity(3);
        stock.setOccupied(2);
        QVERIFY(stock.canOccupy(1));
        QVERIFY(!stock.canOccupy(2));
        QVERIFY(stock.reserveSpace(1));
        // The 2 occupied and 1 reserved make 3, so isFull counts reservations as well.
        QVERIFY(stock.isFull());
        QVERIFY(!stock.canOccupy(1));
        QVERIFY(!stock.reserveSpace(1));
        QVERIFY(log.contains(QtWarningMsg, "slobodno  0 ne moze se rezervisati 1"));
        // A negative reservation is handled as a cancellation, as the logged message shows, and 2
        // cannot be taken back from 1.
        QVERIFY(!stock.reserveSpace(-2));
        QVERIFY(log.contains(QtWarningMsg, "rezervisano  1 ne moze se otkazati -2"));
        QVERIFY(!stock.confirmReservedSpace(2));
        QVERIFY(log.contains(QtWarningMsg, "rezervisano  1 ne moze se potvrditi 2"));
        // Zero is accepted even when the counter is full.
        QVERIFY(stock.reserveSpace(0));

        QVERIFY(stock.canVacate(2));
        QVERIFY(stock.reserveItem(2));
        // Both items are promised to others by now, so none may leave without a reservation.
        QVERIFY(!stock.canVacate(1));
        QVERIFY(!stock.reserveItem(1));
        QVERIFY(!stock.cancelReservedItem(3));
        QVERIFY(log.contains(QtWarningMsg, "rezervisan  2 ne moze se otkazati 3"));
        QVERIFY(stock.cancelReservedItem(0));
        QVERIFY(!stock.isEmpty());

        stock.setCapacity(-2);
        // A refused capacity leaves the old one in force.
        QCOMPARE(stock.capacity(), 3);
        QVERIFY(log.contains(QtCriticalMsg, "Kapacitet ne moze biti negativan broj -2"));
    }

    // Every change of the occupancy is a row under the counter's name; a
    // restart reads the newest one back without a signal.
    void occupancySurvivesRestart_data() { DbFixture::addEngineRows(); }
    void occupancySurvivesRestart()
    {
        ENGINE_FIXTURE(db);
        LogCapture log;
        log.setQuiet(true);
        {
            // The inner block destroys this counter before the next one is made, so the database
            // is all that carries the occupancy over.
            Stock stock;
            stock.setObjectName("Parking A");
            // Written before the counter is bound: signalled, not stored.
            stock.setOccupied(4);
            QCOMPARE(stock.logger()->lastError(), QString("Varijabla nije pravilno postavljena"));
            QSignalSpy occupied(&stock, &Stock::occupiedChanged);
            // Loading binds the logger to the counter's name. There is no row yet, so the 4 set
            // before is replaced by 0 without a signal.
            stock.loadOccupied();
            QCOMPARE(stock.occupied(), 0);
            QCOMPARE(occupied.count(), 0);

            // A history kept by a second logger, as configurations wire it.
            ValueLogger history(QStringLiteral("Parking A istorija"));
            connect(&stock, SIGNAL(occupiedChanged(int)), &history, SLOT(setIntValue(int)));
            stock.occupy(1);
            stock.occupy(1);
            stock.vacate(1);
            // The occupancy went 0, 1, 2, 1. The 4 is missing because it was set before the
            // binding.
            QCOMPARE(LoggerRows::values("Parking A"), (QList<double>{1, 2, 1}));
            QCOMPARE(LoggerRows::values("Parking A istorija"), (QList<double>{1, 2, 1}));
        }
        Stock restarted;
        restarted.setObjectName("Parking A");
        SignalLog signalLog(&restarted, QObject::staticMetaObject);
        restarted.loadOccupied();
        // Loading again neither changes the value nor adds a variable; the two in the table are
        // the counter and its history.
        restarted.loadOccupied();
        QCOMPARE(restarted.occupied(), 1);
        QVERIFY(signalLog.entries.isEmpty());
        QCOMPARE(LoggerRows::count(db, "variable"), 2);

        // A name the table cannot hold leaves the counter unbound.
        Stock tooLong;
        tooLong.setObjectName(QString(46, 'P'));
        tooLong.setOccupied(2);
        // The failed binding keeps the occupancy at 2, where a successful load without rows would
        // have set it to 0.
        tooLong.loadOccupied();
        QCOMPARE(tooLong.occupied(), 2);
        QCOMPARE(LoggerRows::count(db, "variable"), 2);
    }
};

QTEST_MAIN(TestStock)
#include "tst_stock.moc"
