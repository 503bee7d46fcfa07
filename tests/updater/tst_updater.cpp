// The updater component: versions, its settings, the device description,
// the process-wide instance and the tool bar; and the Android package updater.
#include "LogCapture.h"
#include "Object.h"
#include "Updater.h"
#include "UpdaterAPK.h"
#include "UpdaterFixture.h"

#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// Stand-ins for the fiscal printer base and a driver derived from it.
class FiscalPrinter : public QObject
{
    Q_OBJECT
};

// Q_OBJECT gives this class a meta-object of its own; without it Qt would report the base class
// name, and description() expects "FakeDriver".
class FakeDriver : public FiscalPrinter
{
    Q_OBJECT
};

class TestUpdater : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the migrations recorded as applied, then the expected dbVersion(), version()
    // and canApply() for one candidate. version() follows the later of build and database: with
    // nothing applied it is the build's 20220330203500, with 20240101000000 applied it is that.
    void versions_data()
    {
        QTest::addColumn<QStringList>("applied");
        QTest::addColumn<QString>("dbVersion");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("canApplyVersion");
        QTest::addColumn<bool>("canApply");
        // canApply() is judged against the database, not the build: 20170710170324 lies before the
        // build's 20220330203500, yet it can be applied because the database stands at 0.
        QTest::newRow("no migration") << QStringList() << "0" << "20220330203500" << "20170710170324" << true;
        // With nothing applied the database counts as 0, and a candidate must be greater than
        // that, so an equal 0 is refused.
        QTest::newRow("nothing before 0") << QStringList() << "0" << "20220330203500" << "0" << false;
        const QString latest = Updater::latestDbVersion;
        QTest::newRow("database newer") << QStringList{"20170710170324", latest} << latest << latest << latest << false;
        QTest::newRow("newer than the build") << QStringList{"20240101000000"} << "20240101000000" << "20240101000000"
                                              << "20240101000001" << true;
    }
    void versions()
    {
        QFETCH(QStringList, applied);
        QFETCH(QString, dbVersion);
        QFETCH(QString, version);
        QFETCH(QString, canApplyVersion);
        QFETCH(bool, canApply);
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(UpdaterFixture::setVersions(applied));
        Updater updater;
        QCOMPARE(updater.dbVersion(), dbVersion);
        QCOMPARE(updater.version(), version);
        QCOMPARE(updater.canApply(canApplyVersion), canApply);
        // The short form does not depend on the database: it stays 2.0330 in every row.
        QCOMPARE(updater.appVersionString(), QString("2.0330"));
    }

    void settersSignalOnlyChanges()
    {
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Updater updater;
        QCOMPARE(updater.url(), QString(Updater::defaultUrl));
        QVERIFY(updater.url().startsWith("https://") && updater.url().endsWith("/update.php"));
        const struct {
            const char *property;
            const char *value;
        } cases[] = {{"url", "https://example.invalid/update.php"}, {"scenario", "pos"}, {"uuid", "u-1"},
                     {"appVersion", "20230101000000"}};
        // Each property is written twice with the same value: the first write must signal, the
        // second must not. The values have to differ from the initial ones, or the count would be
        // 0 instead of 1.
        for (const auto &c : cases) {
            const QMetaProperty property = updater.metaObject()->property(updater.metaObject()->indexOfProperty(c.property));
            QSignalSpy spy(&updater, property.notifySignal());
            QVERIFY(updater.setProperty(c.property, QString(c.value)));
            QVERIFY(updater.setProperty(c.property, QString(c.value)));
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.first().first().toString(), QString(c.value));
        }
    }

    void description()
    {
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Updater updater;
        updater.setScenario("pos_me");
        updater.setUuid("abc");
        QJsonObject d = updater.jsonObjectInit();
        QCOMPARE(d.value("platform").toString(), QString("windows"));
        QCOMPARE(d.value("scenario").toString(), QString("pos_me"));
        QCOMPARE(d.value("uuid").toString(), QString("abc"));
        QCOMPARE(d.value("version").toString(), updater.version());
        const QJsonObject app = d.value("app").toObject();
        QCOMPARE(app.value("qt").toString(), QString("5.12.10"));
        QCOMPARE(app.value("version").toString(), QString("20220330203500"));
        QCOMPARE(app.value("directory").toString(), QDir::currentPath());
        QCOMPARE(app.value("file").toString(), QCoreApplication::applicationFilePath());
        // Only the format is checked here: fromString() gives an invalid date for a text that does
        // not match the pattern.
        QVERIFY(QDateTime::fromString(app.value("modified").toString(), "yyyyMMddHHmmss").isValid());
        QCOMPARE(d.value("db").toObject().value("driver").toString(), QString("QSQLITE"));
        QCOMPARE(d.value("db").toObject().value("version").toString(), QString(Updater::latestDbVersion));
        QCOMPARE(d.value("os").toObject().value("product").toString(), QSysInfo::productType());
        QVERIFY(!d.contains("fp"));

        // One fiscal printer names its driver; two name none.
        FakeDriver one;
        Object::registerObject("/fp", &one);
        d = updater.jsonObjectInit();
        QCOMPARE(d.value("fp").toObject().value("class").toString(), QString("FakeDriver"));
        FakeDriver two;
        Object::registerObject("/fp2", &two);
        QVERIFY(!updater.jsonObjectInit().contains("fp"));
    }

    void oneInstance()
    {
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // The updaters of the earlier tests were locals, so this also checks that their
        // destruction left no instance behind.
        QVERIFY(!Updater::hasInstance());
        Updater *first = Updater::instance();
        QVERIFY(Updater::hasInstance());
        QCOMPARE(Updater::instance(), first);
        LogCapture log;
        {
            // The extra updater logs the error but neither replaces the first instance nor, on
            // leaving the block, clears it.
            Updater second;
            QVERIFY(log.contains(QtCriticalMsg, "Vec postoji instanca Updater, zasto je kreirana nova?"));
            QCOMPARE(Updater::instance(), first);
        }
        QCOMPARE(Updater::instance(), first);
        // The instance made on demand is deleted by hand while the database still exists; the next
        // test can then make its own updater as the sole one.
        delete first;
        QVERIFY(!Updater::hasInstance());
    }

    void toolBar()
    {
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Updater updater;
        updater.setObjectName("Update Manager");
        QVERIFY(Object::answers(&updater, "morvanek.ToolBarInterface"));
        // The test owns the bar from here on; declared after the updater, the pointer deletes the
        // bar first. Asking again must return the same bar, not a second one.
        QScopedPointer<QToolBar> bar(updater.toolBar());
        QCOMPARE(updater.toolBar(), bar.data());
        QCOMPARE(bar->windowTitle(), QString("Update Manager"));
        // The button is found by its object name, written with a small m, unlike the bar's title,
        // which follows the updater's object name.
        auto *button = bar->findChild<QToolButton *>("Update manager");
        QVERIFY(button);
        QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
        QStringList texts;
        // actions() lists what was added to the button itself, in order, so the comparison below
        // also fixes the order of the entries.
        for (QAction *a : button->actions())
            texts << a->text();
        QCOMPARE(texts, (QStringList{"Provjera verzije", "O programu", "Parametri sistema"}));
    }

    void androidPackageUpdater()
    {
        UpdaterAPK apk;
        apk.setObjectName("apk");
        QVERIFY(apk.url().startsWith("http://") && apk.url().endsWith("/update.apk"));
        QSignalSpy spy(&apk, &UpdaterAPK::urlChanged);
        apk.setUrl(apk.url());
        QCOMPARE(spy.count(), 0);
        apk.setUrl("http://example.invalid/x.apk");
        QCOMPARE(spy.count(), 1);
        QCOMPARE(apk.url(), QString("http://example.invalid/x.apk"));
        // A marker value: off Android, update() must leave the last error as it was and log on
        // each call, so two calls give two messages.
        apk.setLastError("earlier");
        LogCapture log;
        apk.update();
        apk.update();
        QCOMPARE(log.count(QtCriticalMsg, "Updater apk možete koristiti samo na android operativnom sistemu"), 2);
        QCOMPARE(apk.lastError(), QString("earlier"));
        QVERIFY(!Object::metaObjectOfClass("UpdaterAPK"));
    }
};

// The tool bar needs a QApplication, which QTEST_MAIN creates when Qt Widgets is in use. The
// Q_OBJECT classes are defined in this source file, so their moc output is included after them.
QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
