// Numbers as a cashier types them: a point or a single comma, nothing that
// is not a finite amount.
#include "TypedNumber.h"

#include <QtTest>

class TestTypedNumber : public QObject
{
    Q_OBJECT

private slots:
    // Every refused row expects 0.0, so the tests also fix the value handed back beside a false
    // flag.
    void read_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("point") << "12.5" << true << 12.5;
        QTest::newRow("comma") << " 20,50 " << true << 20.5;
        QTest::newRow("whole") << "50" << true << 50.0;
        QTest::newRow("negative") << "-3,25" << true << -3.25;
        // A point and a comma together are refused instead of being read as 1000.5.
        QTest::newRow("grouped thousands") << "1.000,5" << false << 0.0;
        QTest::newRow("two commas") << "1,000,5" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("word") << "deset" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("-infinity") << "-infinity" << false << 0.0;
        // The largest double is about 1.8e308, so this well-formed number has no finite value.
        QTest::newRow("beyond double") << "1e400" << false << 0.0;
    }

    void read()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // Starts as the opposite of the expected flag, so the last comparison passes only if the
        // call really wrote it, for true and false alike.
        bool read = !ok;
        QCOMPARE(TypedNumber::read(typed, &read), value);
        QCOMPARE(read, ok);
    }
};

QTEST_APPLESS_MAIN(TestTypedNumber)
#include "tst_typednumber.moc"
