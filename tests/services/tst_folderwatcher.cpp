/*
 * Tests FileSystemWatcher, which reports files in a folder once when found and once when they have
 * stopped changing. Most tests drive it by hand: findFiles() scans, FixedClock moves the time on,
 * and processFiles() hands over what has been quiet for the action delay, 100 ms by default. A
 * file then stays known until forgetFile() is called, which is refused after a failed move. Only
 * the last test leaves the work to real notifications and real time.
 */
#include "FileSystemWatcher.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "TempWorkDir.h"

#include <QSignalSpy>
#include <QtTest>


class TestFolderWatcher : public QObject
{
    Q_OBJECT

private slots:
    // Lets QSignalSpy store the QFileInfo arguments of the signals.
    void initTestCase() { qRegisterMetaType<QFileInfo>(); }
    void init();
    void cleanup();
    void properties();
    void filters_data();
    void filters();
    void detectsNewestFirstAndReadyInPathOrder();
    void readyOnlyWhenSettled();
    void readyOnceUntilForgotten();
    void vanishedFileIsDropped();
    void archiveNames_data();
    void archiveNames();
    void moveAndForget();
    void failedMoveIsNotForgotten();
    void folderNotificationDrivesScan();

private:
    // Appends, so that a second call makes the same file grow; secondsAgo sets back its
    // modification time.
    void write(const QString &name, const QByteArray &data, int secondsAgo = 0);
    static QStringList names(const QSignalSpy &spy);

    TempWorkDir *m_dir = nullptr;
    FixedClock *m_clock = nullptr;
    FileSystemWatcher *m_watcher = nullptr;
    QString m_in;
};

void TestFolderWatcher::init()
{
    // Comes first because the folders below are created by relative path.
    m_dir = new TempWorkDir;
    QDir().mkdir("in");
    QDir().mkdir("arhiva");
    m_in = QDir("in").absolutePath();
    // This moment becomes the stamp 20221025143005123 in archive names, the last three digits
    // being the milliseconds.
    m_clock = new FixedClock(QDateTime(QDate(2022, 10, 25), QTime(14, 30, 5, 123)));
    m_watcher = new FileSystemWatcher;
    m_watcher->setObjectName("watcher");
    m_watcher->setWatchPath(m_in);
}

void TestFolderWatcher::cleanup()
{
    // The watcher goes first, while its clock and its folder still exist.
    delete m_watcher;
    delete m_clock;
    delete m_dir;
}

void TestFolderWatcher::write(const QString &name, const QByteArray &data, int secondsAgo)
{
    QFile file(m_in + "/" + name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write(data);
    file.close();
    if (secondsAgo) {
        // The time is set after the data has been written and closed, as a later write would
        // replace it.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
        file.close();
    }
}

QStringList TestFolderWatcher::names(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).value<QFileInfo>().fileName();
    return out;
}

void TestFolderWatcher::properties()
{
    // Components of the object table are made by class name.
    QScopedPointer<QObject> made(FileSystemWatcher::staticMetaObject.newInstance());
    // Also fails when newInstance() returns null, because the cast of a null pointer is null.
    QVERIFY(qobject_cast<FileSystemWatcher *>(made.data()));

    FileSystemWatcher watcher;
    QCOMPARE(watcher.actionDelay(), 100);
    QCOMPARE(watcher.filter(), QString());
    QSignalSpy path(&watcher, &FileSystemWatcher::watchPathChanged);
    watcher.setWatchPath(m_in);
    // Setting the same value again must be silent; the filter and the delay keep the same rule.
    watcher.setWatchPath(m_in);
    QCOMPARE(path.count(), 1);
    QCOMPARE(watcher.directories(), QStringList({m_in}));
    QSignalSpy filter(&watcher, &FileSystemWatcher::filterChanged);
    watcher.setFilter("*.csv,*.xml");
    watcher.setFilter("*.csv,*.xml");
    QCOMPARE(filter.count(), 1);
    QSignalSpy delay(&watcher, &FileSystemWatcher::actionDelayChanged);
    watcher.setActionDelay(100);
    QCOMPARE(delay.count(), 0);
}

void TestFolderWatcher::filters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("none") << "" << QStringList({"a.csv", "b.XML", "c.txt"});
    QTest::newRow("two patterns, any case") << "*.csv,*.xml" << QStringList({"a.csv", "b.XML"});
    // The blank becomes part of the second pattern, so " *.xml" does not match b.XML.
    QTest::newRow("blank after comma") << "*.csv, *.xml" << QStringList({"a.csv"});
}

void TestFolderWatcher::filters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, found);
    write("a.csv", "1", 30);
    write("b.XML", "1", 20);
    write("c.txt", "1", 10);
    // Neither the hidden file nor the directory sub.csv may turn up in any row, though their names
    // fit the filter.
    write(".hidden.csv", "1", 5);
    QDir().mkdir("in/sub.csv");
    // A new watcher already has an empty filter, so without this step the first row would not
    // change anything.
    m_watcher->setFilter("*.doc");
    m_watcher->setFilter(filter);
    QSignalSpy detected(m_watcher, &FileSystemWatcher::fileDetected);
    m_watcher->findFiles();
    QStringList seen = names(detected);
    seen.sort();
    QCOMPARE(seen, found);
}

// The two signals come in different orders. Detection goes by modification time, newest first: 1,
// 5 and 60 seconds old gives c, a, b. Readiness goes by path from last to first: c, b, a.
void TestFolderWatcher::detectsNewestFirstAndReadyInPathOrder()
{
    write("b.csv", "old", 60);
    write("a.csv", "new", 5);
    write("c.csv", "newest", 1);
    QSignalSpy detected(m_watcher, &FileSystemWatcher::fileDetected);
    QSignalSpy ready(m_watcher, &FileSystemWatcher::fileReady);
    m_watcher->findFiles();
    QCOMPARE(names(detected), QStringList({"c.csv", "a.csv", "b.csv"}));
    QCOMPARE(ready.count(), 0);

    // The delay is reached at exactly 100 ms: 99 is too early, one more is enough.
    m_clock->advance(99);
    m_watcher->processFiles();
    QCOMPARE(ready.count(), 0);
    m_clock->advance(1);
    LogCapture log;
    log.setQuiet(true);
    m_watcher->processFiles();
    QCOMPARE(names(ready), QStringList({"c.csv", "b.csv", "a.csv"}));
    QVERIFY(log.contains(QtDebugMsg, "File ready " + m_in + "/a.csv"));
}

void TestFolderWatcher::readyOnlyWhenSettled()
{
    QSignalSpy ready(m_watcher, &FileSystemWatcher::fileReady);
    QSignalSpy updated(m_watcher, &FileSystemWatcher::fileUpdated);
    // Each line has 7 bytes, so the three writes make the 21 that are checked at the end.
    write("sale.csv", "line 1\n");
    m_watcher->findFiles();

    // Still being written 60 ms and 120 ms after first seen.
    m_clock->advance(60);
    write("sale.csv", "line 2\n");
    // The scan sees that the file has grown, signals the update and starts the delay anew.
    m_watcher->findFiles();
    QCOMPARE(updated.count(), 1);
    m_clock->advance(60);
    write("sale.csv", "line 3\n");
    // At 120 ms since detection the file would be due, but processFiles() notices the third line
    // by itself and starts the delay again. Only 99 + 1 ms after this point is it ready.
    m_watcher->processFiles();
    QCOMPARE(ready.count(), 0);

    // Quiet for less than the delay: not yet.
    m_clock->advance(99);
    m_watcher->processFiles();
    QCOMPARE(ready.count(), 0);
    m_clock->advance(1);
    m_watcher->processFiles();
    QCOMPARE(ready.count(), 1);
    // The receiver gets the file as it is now, not as first seen.
    QCOMPARE(ready.at(0).at(0).value<QFileInfo>().size(), qint64(21));
}

void TestFolderWatcher::readyOnceUntilForgotten()
{
    QSignalSpy detected(m_watcher, &FileSystemWatcher::fileDetected);
    QSignalSpy ready(m_watcher, &FileSystemWatcher::fileReady);
    write("x.csv", "1");
    m_watcher->findFiles();
    m_clock->advance(150);
    m_watcher->processFiles();
    m_clock->advance(500);
    m_watcher->processFiles();
    // The file still lies in the folder, yet neither another scan nor another round may report it
    // again.
    m_watcher->findFiles();
    QCOMPARE(ready.count(), 1);
    QCOMPARE(detected.count(), 1);

    m_watcher->forgetFile(QFileInfo(m_in + "/x.csv"));
    QVERIFY(m_watcher->knownPaths().isEmpty());
    QVERIFY(m_watcher->readyPaths().isEmpty());
    // A forgotten file that is still there counts as new: it is detected at once but must wait out
    // the full delay before it is ready again.
    m_watcher->findFiles();
    QCOMPARE(detected.count(), 2);
    QCOMPARE(ready.count(), 1);
    m_clock->advance(100);
    m_watcher->processFiles();
    QCOMPARE(ready.count(), 2);
}

void TestFolderWatcher::vanishedFileIsDropped()
{
    QSignalSpy ready(m_watcher, &FileSystemWatcher::fileReady);
    write("gone.csv", "1");
    m_watcher->findFiles();
    QVERIFY(QFile::remove(m_in + "/gone.csv"));
    m_clock->advance(200);
    // The file was due, but its absence is noticed here, so it is dropped without a signal.
    m_watcher->processFiles();
    QCOMPARE(ready.count(), 0);
    QVERIFY(m_watcher->knownPaths().isEmpty());
}

void TestFolderWatcher::archiveNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("archived");
    // The stamp goes in before the last dot, so a.b.csv keeps "a.b" together; a name without a dot
    // gets it at the end.
    QTest::newRow("one dot") << "sale.csv" << "sale.20221025143005123.csv";
    QTest::newRow("two dots") << "a.b.csv" << "a.b.20221025143005123.csv";
    QTest::newRow("no dot") << "sale" << "sale.20221025143005123";
}

void TestFolderWatcher::archiveNames()
{
    QFETCH(QString, name);
    QFETCH(QString, archived);
    m_watcher->setMovePath("/arhiva");
    // Only the name is worked out, so the file need not exist.
    QCOMPARE(m_watcher->archiveName(QFileInfo(m_in + "/" + name), TimeSource::now()), "/arhiva/" + archived);
}

void TestFolderWatcher::moveAndForget()
{
    write("a.b.csv", "racun");
    m_watcher->findFiles();
    const QFileInfo info(m_in + "/a.b.csv");

    LogCapture log;
    log.setQuiet(true);
    // Without a move path the call returns false, logs a critical message and leaves the file
    // where it is.
    QVERIFY(!m_watcher->moveFile(info));
    QVERIFY(log.contains(QtCriticalMsg, "\"watcher\" \"Move dir not set!\""));
    QVERIFY(QFile::exists(info.absoluteFilePath()));

    const QString archive = QDir("arhiva").absolutePath();
    m_watcher->setMovePath(archive);
    QVERIFY(m_watcher->moveFile(info));
    QVERIFY(!QFile::exists(info.absoluteFilePath()));
    QFile moved(archive + "/a.b.20221025143005123.csv");
    QVERIFY(moved.open(QIODevice::ReadOnly));
    QCOMPARE(moved.readAll(), QByteArray("racun"));
    QVERIFY(log.contains(QtDebugMsg, "renamed to"));

    m_watcher->forgetFile(info);
    QVERIFY(m_watcher->knownPaths().isEmpty());
}

void TestFolderWatcher::failedMoveIsNotForgotten()
{
    const QString archive = QDir("arhiva").absolutePath();
    m_watcher->setMovePath(archive);
    write("sale.csv", "1");

    QSignalSpy detected(m_watcher, &FileSystemWatcher::fileDetected);
    QSignalSpy ready(m_watcher, &FileSystemWatcher::fileReady);
    // Wired as the folder uploader wires it: uploaded -> move, then forget.
    connect(m_watcher, &FileSystemWatcher::fileReady, m_watcher, [this](QFileInfo info) {
        // Queued so that moving and forgetting happen after processFiles() has returned, not while
        // it is still going through its files.
        QMetaObject::invokeMethod(m_watcher, [this, info] {
            m_watcher->moveFile(info);
            m_watcher->forgetFile(info);
        }, Qt::QueuedConnection);
    });
    LogCapture log;
    log.setQuiet(true);
    m_watcher->findFiles();
    // Advanced before the clashing name is worked out. Both that name and the later move then use
    // the stamp ending in 223, since the clock stands still in between.
    m_clock->advance(100);
    // The archive already holds a file of that name and moment.
    QFile clash(m_watcher->archiveName(QFileInfo(m_in + "/sale.csv"), TimeSource::now()));
    QVERIFY(clash.open(QIODevice::WriteOnly));
    clash.close();
    m_watcher->processFiles();
    // Turns the event loop, without which the queued move would not run.
    QTRY_VERIFY(log.contains(QtCriticalMsg, "not renamed to"));
    // The failed move keeps the file on the known list. Were it forgotten, the next scan would
    // detect it afresh and hand it on again.
    QVERIFY(log.contains(QtWarningMsg, "not forgotten"));

    // Not handed on a second time.
    m_watcher->findFiles();
    m_clock->advance(1000);
    m_watcher->processFiles();
    QCOMPARE(detected.count(), 1);
    QCOMPARE(ready.count(), 1);
    QVERIFY(QFile::exists(m_in + "/sale.csv"));

    // Once the clash is gone, the next try moves it and it may be forgotten.
    QVERIFY(clash.remove());
    // A successful move lifts the block, so forgetFile() now works.
    QVERIFY(m_watcher->moveFile(QFileInfo(m_in + "/sale.csv")));
    m_watcher->forgetFile(QFileInfo(m_in + "/sale.csv"));
    QVERIFY(m_watcher->knownPaths().isEmpty());
}

void TestFolderWatcher::folderNotificationDrivesScan()
{
    // Returns the watcher to real time. The pointer is cleared because cleanup() deletes it again.
    delete m_clock;
    m_clock = nullptr;
    m_watcher->setActionDelay(30);
    QSignalSpy detected(m_watcher, &FileSystemWatcher::fileDetected);
    QSignalSpy ready(m_watcher, &FileSystemWatcher::fileReady);
    write("live.csv", "1");
    // Nothing calls findFiles() here: the waiting macro turns the event loop, which brings the
    // folder's notification and later the end of the 30 ms delay.
    QTRY_COMPARE(detected.count(), 1);
    QTRY_COMPARE(ready.count(), 1);
    QCOMPARE(names(ready), QStringList({"live.csv"}));
}

QTEST_MAIN(TestFolderWatcher)
#include "tst_folderwatcher.moc"
