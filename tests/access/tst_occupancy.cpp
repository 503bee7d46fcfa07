// The area count from its points' entries and exits, within its bounds.
#include "Prostor.h"
#include "Punkt.h"

#include <QSignalSpy>
#include <QtTest>

// Checks the counting of Prostor and the signals of Punkt, first apart and then connected. Each
// test builds its own objects, so no count carries over, and counts() runs once for each row of
// counts_data().
class TestOccupancy : public QObject
{
    Q_OBJECT

private slots:
    void constructed()
    {
        Punkt punkt;
        Prostor prostor;
        QCOMPARE(punkt.id, -1L);
        QCOMPARE(punkt.naziv, QString("-"));
        QCOMPARE(prostor.id, -1L);
        QCOMPARE(prostor.naziv, QString("-"));
        QCOMPARE(prostor.stanje, 0L);
        prostor.setVrijednostA(7);
        // Setting the value also raises its flag, while the flag of the other value stays 0.
        QCOMPARE(prostor.vrijednostA, 7L);
        QCOMPARE(prostor.imaVrijednostA, 1L);
        QCOMPARE(prostor.imaVrijednostB, 0L);
    }

    // Each step: the operation, its argument, the count it leaves. Every
    // step announces its count, also an unchanged one.
    void counts_data()
    {
        // QFETCH in counts() looks columns up by these names and types, so the numbers in the rows
        // need their L suffix to be long.
        QTest::addColumn<long>("minimum");
        QTest::addColumn<long>("maksimum");
        QTest::addColumn<long>("start");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<long>("argument");
        QTest::addColumn<long>("result");
        // With both bounds 0 no limit applies: 5 + 100 gives 105, and the next row goes down to 2
        // - 5 = -3.
        QTest::newRow("unbounded entry") << 0L << 0L << 5L << "ulaz" << 100L << 105L;
        QTest::newRow("unbounded exit below zero") << 0L << 0L << 2L << "izlaz" << 5L << -3L;
        QTest::newRow("unbounded set") << 0L << 0L << 0L << "postavi" << -7L << -7L;
        // 8 + 5 would be 13, so the count stops at the maximum of 10.
        QTest::newRow("entry capped") << 0L << 10L << 8L << "ulaz" << 5L << 10L;
        QTest::newRow("entry to the maximum") << 0L << 10L << 8L << "ulaz" << 2L << 10L;
        QTest::newRow("entry below the maximum") << 0L << 10L << 8L << "ulaz" << 1L << 9L;
        QTest::newRow("entry of nothing") << 0L << 10L << 8L << "ulaz" << 0L << 8L;
        QTest::newRow("exit floored") << 0L << 10L << 8L << "izlaz" << 9L << 0L;
        QTest::newRow("exit above the minimum") << 0L << 10L << 8L << "izlaz" << 7L << 1L;
        // 8 - 6 would be 2, below the minimum of 3, so the count stops at 3.
        QTest::newRow("exit to a raised minimum") << 3L << 10L << 8L << "izlaz" << 6L << 3L;
        QTest::newRow("set above the maximum") << 0L << 10L << 8L << "postavi" << 12L << 10L;
        QTest::newRow("set negative") << 0L << 10L << 8L << "postavi" << -3L << 0L;
        // The set keeps 0 as its floor, not a raised minimum.
        QTest::newRow("set under a raised minimum") << 3L << 10L << 8L << "postavi" << 1L << 1L;
    }

    void counts()
    {
        QFETCH(long, minimum);
        QFETCH(long, maksimum);
        QFETCH(long, start);
        QFETCH(QString, operation);
        QFETCH(long, argument);
        QFETCH(long, result);
        Prostor prostor;
        prostor.minimum = minimum;
        prostor.maksimum = maksimum;
        prostor.stanje = start;
        // The spy starts after the fields are filled, so it counts only what the operation itself
        // announces.
        QSignalSpy announced(&prostor, &Prostor::novoStanje);
        if (operation == "ulaz")
            prostor.onUlaz(argument);
        else if (operation == "izlaz")
            prostor.onIzlaz(argument);
        else
            prostor.postaviStanje(argument);
        QCOMPARE(prostor.stanje, result);
        QCOMPARE(announced.count(), 1);
        QCOMPARE(announced.at(0).at(0).value<long>(), result);
    }

    // A point drives an area through plain connections, by signature text
    // as configuration would make them.
    void pointDrivesArea()
    {
        Punkt punkt;
        Prostor prostor;
        prostor.maksimum = 3;
        // Signature text is matched at run time, so a misspelt signal or slot shows only in the
        // result of connect.
        QVERIFY(QObject::connect(&punkt, SIGNAL(ulaz(long)), &prostor, SLOT(onUlaz(long))));
        QVERIFY(QObject::connect(&punkt, SIGNAL(izlaz(long)), &prostor, SLOT(onIzlaz(long))));
        emit punkt.ulaz(2);
        // 2 + 2 is capped at 3. The exit of 1 then leaves 2, so the entry beyond the maximum is
        // not remembered.
        emit punkt.ulaz(2);
        QCOMPARE(prostor.stanje, 3L);
        emit punkt.izlaz(1);
        QCOMPARE(prostor.stanje, 2L);
    }

    void passageDefaults()
    {
        Punkt punkt;
        // Starting at -1 tells a signal that never arrived from the defaults 1 and 0.
        long koliko = -1;
        long ko = -1;
        QDateTime kada;
        QObject::connect(&punkt, &Punkt::prolaz, [&](long k, long who, QDateTime when) {
            koliko = k;
            ko = who;
            kada = when;
        });
        // The default time is taken when the signal is emitted, so it must lie between a reading
        // before and one after.
        const QDateTime before = QDateTime::currentDateTime();
        emit punkt.prolaz();
        QCOMPARE(koliko, 1L);
        QCOMPARE(ko, 0L);
        QVERIFY(kada >= before && kada <= QDateTime::currentDateTime());
        const QDateTime fixed(QDate(2026, 5, 1), QTime(8, 0));
        emit punkt.prolaz(4, 17, fixed);
        QCOMPARE(koliko, 4L);
        QCOMPARE(ko, 17L);
        QCOMPARE(kada, fixed);

        // The shorter forms are signals of their own, by name.
        QSignalSpy shortForm(&punkt, SIGNAL(prolaz(long)));
        // A spy on an unknown signature is invalid, and indexOfSignal gives -1 for one.
        QVERIFY(shortForm.isValid());
        QVERIFY(punkt.metaObject()->indexOfSignal("prolaz()") >= 0);
        QVERIFY(punkt.metaObject()->indexOfSignal("prolaz(long,long)") >= 0);
    }
};

QTEST_MAIN(TestOccupancy)
#include "tst_occupancy.moc"
