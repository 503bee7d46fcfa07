/*
 * Tests how ResourceBrowser copies files out of the Qt resources into the working folder and
 * removes them again. A test first makes a TempWorkDir, so that relative paths land in a folder of
 * its own, and a LogCapture where the messages matter. It then compares what is on disk with the
 * resource. The shared folder and name give both ends: after ":" they name the resource, below the
 * working folder they name the copy.
 */
#include "LogCapture.h"
#include "ResourceBrowser.h"
#include "TempWorkDir.h"

#include <QtTest>

static const QString folder = QStringLiteral("/test/report/");
static const QString name = QStringLiteral("racun.lrxml");

// A file that cannot be opened gives an empty array, so two missing files would compare equal.
// That is why the first deploy test also checks that the resource holds data.
static QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. Resources linked in from a static library are not registered by
    // themselves, which this macro makes up for.
    void initTestCase() { Q_INIT_RESOURCE(services_fixtures); }
    void deployIntoNewFolder();
    void deployLeavesExistingCopy();
    void missingResource();
    void removeDeployed();
    void refusesPathsOutsideWorkingFolder();
    void extractAllTwice();
};

void TestResources::deployIntoNewFolder()
{
    TempWorkDir dir;
    LogCapture log;
    log.setQuiet(true);
    QVERIFY(!ResourceBrowser::isDeployed(folder, name));
    ResourceBrowser::deployFile(folder, name);
    QVERIFY(ResourceBrowser::isDeployed(folder, name));
    QCOMPARE(readAll(dir.path() + "/test/report/racun.lrxml"), readAll(":/test/report/racun.lrxml"));
    QVERIFY(!readAll(":/test/report/racun.lrxml").isEmpty());

    const QList<LogCapture::Line> lines = log.lines();
    // Deploying into a missing folder logs exactly two lines in this order, the folder and then
    // the copy, and both end with the outcome.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).text.contains("Floder ne postoji, kreiram putanju"));
    QVERIFY(lines.at(0).text.contains(folder));
    QVERIFY(lines.at(0).text.endsWith("true"));
    QVERIFY(lines.at(1).text.contains("Kopiranje iz resursa "));
    QVERIFY(lines.at(1).text.contains(":/test/report/racun.lrxml"));
    QVERIFY(lines.at(1).text.endsWith("true"));
}

void TestResources::deployLeavesExistingCopy()
{
    TempWorkDir dir;
    QDir().mkpath("test/report");
    QFile old("test/report/racun.lrxml");
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("stara verzija");
    old.close();
    LogCapture log;
    // A copy already on disk is neither overwritten nor logged about, so a newer resource gets
    // there only after removeDeployed().
    ResourceBrowser::deployFile(folder, name);
    QVERIFY(log.lines().isEmpty());
    QCOMPARE(readAll("test/report/racun.lrxml"), QByteArray("stara verzija"));

    // The refresh a report does: remove, then deploy again.
    QVERIFY(ResourceBrowser::removeDeployed(folder, name));
    ResourceBrowser::deployFile(folder, name);
    QCOMPARE(readAll("test/report/racun.lrxml"), readAll(":/test/report/racun.lrxml"));
}

void TestResources::missingResource()
{
    TempWorkDir dir;
    LogCapture log;
    log.setQuiet(true);
    ResourceBrowser::deployFile(folder, "nema.lrxml");
    QVERIFY(log.contains(QtDebugMsg, "Kopiranje iz resursa "));
    // The check above has to come first: last() must not be called on an empty list, and a failed
    // QVERIFY leaves the test.
    QVERIFY(log.lines().last().text.endsWith("false"));
    QVERIFY(!ResourceBrowser::isDeployed(folder, "nema.lrxml"));
}

void TestResources::removeDeployed()
{
    TempWorkDir dir;
    QVERIFY(!ResourceBrowser::removeDeployed(folder, name));
    ResourceBrowser::deployFile(folder, name);
    QVERIFY(ResourceBrowser::removeDeployed(folder, name));
    QVERIFY(!ResourceBrowser::isDeployed(folder, name));
    QVERIFY(!ResourceBrowser::removeDeployed(folder, name));
}

void TestResources::refusesPathsOutsideWorkingFolder()
{
    TempWorkDir outer;
    QDir().mkdir("work");
    QFile victim("victim.txt");
    QVERIFY(victim.open(QIODevice::WriteOnly));
    victim.close();
    // From inside "work" the path "/../victim.txt" leads to the file just made one level up, so a
    // call that followed it would find or delete a real file. The climbing part is tried in the
    // folder and in the name.
    QDir::setCurrent("work");

    LogCapture log;
    log.setQuiet(true);
    QVERIFY(!ResourceBrowser::isDeployed("/../", "victim.txt"));
    QVERIFY(!ResourceBrowser::removeDeployed("/../", "victim.txt"));
    QVERIFY(!ResourceBrowser::removeDeployed("/", "../victim.txt"));
    ResourceBrowser::deployFile("/../test/report/", name);
    QVERIFY(log.contains(QtCriticalMsg, "unsafe resource path"));
    // The last two checks use relative names and mean the outer folder, so the working folder has
    // to be set back first.
    QDir::setCurrent(outer.path());
    QVERIFY(QFile::exists("victim.txt"));
    QVERIFY(!QFile::exists("test"));
}

void TestResources::extractAllTwice()
{
    TempWorkDir dir;
    LogCapture log;
    log.setQuiet(true);
    // newInstance() finds only constructors marked Q_INVOKABLE and gives null without one. The
    // caller owns the object, hence the scoped pointer.
    QScopedPointer<QObject> made(ResourceBrowser::staticMetaObject.newInstance());
    auto *browserMade = qobject_cast<ResourceBrowser *>(made.data());
    QVERIFY(browserMade);
    ResourceBrowser &browser = *browserMade;
    browser.extractAll();
    const QString copy = dir.path() + "/resources/test/report/racun.lrxml";
    QCOMPARE(readAll(copy), readAll(":/test/report/racun.lrxml"));
    QVERIFY(log.contains(QtDebugMsg, ":/test/report/racun.lrxml"));

    // Files copied out of Qt resources come out read-only, so opening the copy for writing needs
    // the permission first.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    QFile edited(copy);
    QVERIFY(edited.open(QIODevice::WriteOnly));
    edited.write("izmijenjeno");
    edited.close();
    browser.extractAll();
    QCOMPARE(readAll(copy), QByteArray("izmijenjeno"));
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
