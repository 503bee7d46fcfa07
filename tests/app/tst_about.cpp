// The about dialog: version lines and the updater's values.
#include "AboutVostrana.h"
#include "DbFixture.h"
#include "Object.h"
#include "Updater.h"

#include <QSqlQuery>
#include <QtTest>

class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    void shortVersion_data()
    {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("shown");
        // The year's last digit, a point, then month and day: 20220330203500 gives 2 and 0330, and
        // the time of day is dropped.
        QTest::newRow("program") << "20220330203500" << "2.0330";
        QTest::newRow("database") << "20220922001357" << "2.0922";
        // A stamp of 0 has no date to shorten and is shown as it is.
        QTest::newRow("none") << "0" << "0";
    }
    void shortVersion()
    {
        QFETCH(QString, stamp);
        QFETCH(QString, shown);
        QCOMPARE(AboutVostrana::shortVersion(stamp), shown);
    }

    void fields()
    {
        DbFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        {
            // Without an updater the database tells its newest migration.
            AboutVostrana about(nullptr);
            QCOMPARE(about.windowTitle(), QString("O programu"));
            QCOMPARE(about.fieldText("db"), AboutVostrana::shortVersion(Updater::latestDbVersion));
            QCOMPARE(about.fieldText("qt"), "Qt 5.12.10 " + QSysInfo::buildCpuArchitecture());
            QVERIFY(about.fieldText("os").contains(" (" + QSysInfo::productType() + " - "));
            // fromString gives an invalid value when the text departs from the pattern, so this
            // checks the form, not the moment shown.
            QVERIFY(QDateTime::fromString(about.fieldText("time"), "yyyy-MM-dd HH:mm:ss").isValid());
        }
        // With one, the updater's versions.
        QSqlQuery(fx.db()).exec("INSERT INTO migration (version, apply_time) VALUES ('20230220120000', 1)");
        // The migration row is in the table before the updater is made, and the updater is
        // registered before the second dialog, which is expected to show 20230220120000 as 3.0220.
        Updater updater;
        Object::registerObject("/updater", &updater);
        AboutVostrana about(nullptr);
        QCOMPARE(about.fieldText("app"), QString("2.0330"));
        QCOMPARE(about.fieldText("db"), QString("3.0220"));
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
