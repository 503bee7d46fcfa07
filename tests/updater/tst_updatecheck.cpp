// Update runs against an imitation of the central server's update endpoint:
// the request, the answers that mean no work, the items of an accepted
// update with their refusals and failures, and the restart.
#include "ActiveIcon.h"
#include "DeferredExit.h"
#include "DialogAnswerer.h"
#include "FixedClock.h"
#include "Job.h"
#include "JobCenter.h"
#include "LogCapture.h"
#include "Object.h"
#include "PythonServer.h"
#include "SelfSignedCertificate.h"
#include "Updater.h"
#include "UpdaterFixture.h"

#include <QMessageBox>
#include <QtTest>

// The component that "exec" items call.
class Probe : public QObject
{
    Q_OBJECT

public:
    // Texts in the order they came. The tests compare the whole list, so a call made twice fails
    // as surely as one that never came.
    QStringList calls;

public slots:
    void poke(QString text) { calls << text; }
};

// What a job showed when it finished.
struct JobResult {
    // Empty when job() found no such job; the tests use this to show that a job was never created.
    QString name;
    int total = 0;
    int completed = 0;
    int errorCount = 0;
    QString lastError;
    // Stays false from the job's creation until its finished signal, which fills in the other
    // fields too.
    bool finished = false;
};

// The update tests point an Updater at one named case of the server script, run update() to its
// end, and then read the log, the answered dialogs and the jobs recorded in m_jobs.
class TestUpdateCheck : public QObject
{
    Q_OBJECT

    QList<JobResult> m_jobs;
    // Where this test's entries begin in the list of the shared answerer; answered() cuts off what
    // comes before it.
    int m_answeredBefore = 0;

    // The dialogs answered since the test began.
    QStringList answered() const { return DialogAnswerer::instance()->answered().mid(m_answeredBefore); }

    // Gives a copy of the first job created under the name since init(), or a default result with
    // an empty name when there is none.
    JobResult job(const QString &name) const
    {
        for (const JobResult &j : m_jobs) {
            if (j.name == name)
                return j;
        }
        return JobResult{};
    }

    // The case goes in the query string, so one script can be asked for different answers. An
    // empty case leaves the parameter there without a value.
    static QString address(const PythonServer &server, const QString &testCase, const QString &scheme = "http")
    {
        return QString("%1://127.0.0.1:%2/pelkari/update.php?case=%3").arg(scheme).arg(server.port()).arg(testCase);
    }

    // The requests the server saw, up to the given count.
    static QStringList requests(PythonServer &server, int count) { return server.lines(count, 5000); }

private slots:
    void initTestCase()
    {
        TempWorkDir dir;
        // The temporary QSettings writes its file when it is destroyed at the end of this
        // statement, so the value is stored before the next line asks for the job center.
        QSettings(QStringLiteral("./data/settings.ini"), QSettings::IniFormat).setValue("jobcenter/gui", false);
        JobCenter::instance();
        connect(JobCenter::current(), &JobCenter::jobCreated, this, [this](Job *j) {
            // An index and not a reference is kept: jobs created while this one runs append to the
            // list, which may move its entries.
            const int index = m_jobs.size();
            // Entered at creation, so a job that never finishes is still found by name, with
            // finished false.
            m_jobs.append(JobResult{j->name()});
            connect(j, &Job::finished, this, [this, j, index] {
                JobResult &r = m_jobs[index];
                // The values go in by position and must follow the field order of JobResult; two
                // counts swapped would still compile.
                r = JobResult{j->name(), j->total(), j->completed(), j->errorCount(), j->lastError(), true};
            });
        });
    }

    // Qt Test runs this before every test function and before every data row, so no row sees the
    // jobs or prepared answers of another.
    void init()
    {
        m_jobs.clear();
        DialogAnswerer::instance()->clear();
        // Read after clear(), so the mark is right whether or not clearing also empties the list
        // of answered dialogs.
        m_answeredBefore = DialogAnswerer::instance()->answered().size();
    }

    void nothingToDo_data()
    {
        QTest::addColumn<QString>("testCase");
        QTest::newRow("empty list") << "current";
        QTest::newRow("not a list") << "notarray";
        QTest::newRow("no list") << "missing";
    }
    // Three different answers must end the same way: a finished run without errors, no dialog, no
    // download job and a still icon.
    void nothingToDo()
    {
        QFETCH(QString, testCase);
        PythonServer server("updater/update_server.py");
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Updater updater;
        updater.setUrl(address(server, testCase));
        LogCapture log;
        updater.update();
        QVERIFY(log.contains(QtInfoMsg, "Verzija aplikacije je ažurna"));
        QVERIFY(answered().isEmpty());
        // The folder is made even when there is nothing to fetch; after an unusable answer it is
        // not.
        QVERIFY(QDir("download").exists());
        const JobResult run = job("Application update");
        QVERIFY(run.finished);
        QCOMPARE(run.errorCount, 0);
        QVERIFY(!updater.statusIcon()->isBlinking());
        QVERIFY(job("Downloading updates...").name.isEmpty());
    }

    // Here logged is a text the log must contain, and folder tells whether the download folder
    // exists afterwards. It is false in each row, as the run stops before making it.
    void unusableAnswers_data()
    {
        QTest::addColumn<QString>("testCase");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<bool>("folder");
        QTest::newRow("not JSON") << "garbage" << "json error" << false;
        QTest::newRow("a list") << "list" << " Error parsing json object" << false;
        QTest::newRow("server gone") << "" << "json error" << false;
    }
    void unusableAnswers()
    {
        QFETCH(QString, testCase);
        QFETCH(QString, logged);
        QFETCH(bool, folder);
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Updater updater;
        // Held by pointer so that the row with the empty case can stop the server before the
        // update starts. The address is built first, because it reads the port from the running
        // server.
        QScopedPointer<PythonServer> server(new PythonServer("updater/update_server.py"));
        updater.setUrl(address(*server, testCase));
        if (testCase.isEmpty())
            server.reset(); // nobody listens on that port any more
        LogCapture log;
        updater.update();
        QVERIFY2(log.contains(logged), qPrintable(log.dump()));
        const JobResult run = job("Application update");
        // One failure counts once, and its text is kept as the last error.
        QCOMPARE(run.errorCount, 1);
        QVERIFY(!run.lastError.isEmpty());
        QCOMPARE(QDir("download").exists(), folder);
        QVERIFY(updater.statusIcon()->isBlinking());
    }

    void requestIsAForm()
    {
        PythonServer server("updater/update_server.py");
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Updater updater;
        updater.setUrl(address(server, "current"));
        // Characters that mean something in a form reach the server unchanged.
        updater.setUuid("a&b+c=d %41 ž");
        updater.setScenario("pos_me");
        updater.update();
        const QStringList seen = requests(server, 1);
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen.first().startsWith("POST /pelkari/update.php {"), qPrintable(seen.first()));
        // The server's line is the method, the path and then the JSON, parted by spaces. Section 2
        // to the end takes all of the JSON, with the spaces inside it.
        const QJsonObject sent = QJsonDocument::fromJson(seen.first().section(' ', 2).toUtf8()).object();
        // Sent without escaping, the & would end the value, the + would arrive as a space and %41
        // as A.
        QCOMPARE(sent.value("uuid").toString(), QString("a&b+c=d %41 ž"));
        QCOMPARE(sent.value("scenario").toString(), QString("pos_me"));
        QCOMPARE(sent.value("db").toObject().value("version").toString(), QString(Updater::latestDbVersion));
    }

    void acceptedUpdate_data() { DbFixture::addEngineRows(); }
    // Runs once for each engine. Good and bad items come in one answer, which shows that a refused
    // or failed item does not stop the others.
    void acceptedUpdate()
    {
        ENGINE_FIXTURE(db);
        // The fixed time makes the backup's name known: 2026-03-04 05:06:07 becomes the prefix
        // 260304050607.
        FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        PythonServer server("updater/update_server.py");
        Probe probe;
        Object::registerObject("/probe", &probe);
        // This path lies outside the test's own folder, so a file left there by something else
        // would fail the check below that it was not written.
        QFile::remove("/tmp/absolute.txt");
        QFile old("a.txt");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old version\n");
        old.close();
        // A leftover of an earlier run is replaced.
        QVERIFY(QDir().mkpath("download/lib"));
        QFile leftover("download/lib/tool.dll");
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();

        Updater updater;
        updater.setUrl(address(server, "files"));
        // Both answers are prepared beforehand, because update() shows the boxes itself and
        // returns only when they are closed.
        DialogAnswerer::instance()->answer("UpdateBox", "Ažuriraj");
        DialogAnswerer::instance()->answer("RestartBox", "Restartuj kasnije");
        LogCapture log;
        updater.update();
        QCOMPARE(answered(), (QStringList{"UpdateBox", "RestartBox"}));

        // Installed, with the replaced file kept under the run's time stamp.
        auto content = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        };
        QCOMPARE(content("a.txt"), QByteArray("first file\n"));
        QCOMPARE(content("backup/260304050607.a.txt"), QByteArray("old version\n"));
        // The length is given because the content starts with a zero byte, where a plain literal
        // would end: two bytes, six letters and one byte make 9. The literal is split so that the
        // b of "binary" is not read as a hex digit of \x01.
        QCOMPARE(content("lib/tool.dll"), QByteArray("\x00\x01" "binary\xff", 9));
        QCOMPARE(content("signed.bin"), QByteArray("signed content"));
        QVERIFY(log.contains(QtWarningMsg, "Brišem zaostali fajl kod prethodnog ažuriranja "));
        // The test installs no earlier lib/tool.dll, so there is nothing to back up; the new file
        // is put in place all the same.
        QVERIFY(log.contains(QtWarningMsg, "ERROR backing up file \"lib/tool.dll\""));
        // Executable only when the answer says so with a true value.
        QVERIFY(QFile::permissions("bin/run.sh") & QFileDevice::ExeOther);
        QVERIFY(!(QFile::permissions("bin/plain.sh") & QFileDevice::ExeUser));
        // Refused: a digest that does not match, paths outside the installation.
        QVERIFY(!QFile::exists("forged.bin"));
        // A file with the wrong digest must not stay in the download folder either.
        QVERIFY(!QFile::exists("download/forged.bin"));
        QVERIFY(!QFile::exists("../escape.txt"));
        QVERIFY(!QFile::exists("/tmp/absolute.txt"));
        QVERIFY(!QFile::exists("gone.txt"));
        QVERIFY(log.contains(QtWarningMsg, "error downloading "));
        QVERIFY(log.contains(QtWarningMsg, "Nepoznat update tip "));
        QVERIFY(log.contains(QtWarningMsg, "Greska izvrsavanja upita "));

        // Patches: the item's own version, else the answer's. A failed one
        // is counted; SQLite takes it back unrecorded, MariaDB, where what
        // went through stays, records it.
        const QStringList versions = UpdaterFixture::versions(db);
        QVERIFY(versions.contains("20990101000001"));
        QVERIFY(versions.contains("20990101000002"));
        QCOMPARE(versions.contains("20990101000003"), db.engine() == DbFixture::Mysql);
        // The row shows that a patch's statements really ran, beyond its version being recorded.
        QCOMPARE(db.clientRows("SELECT id FROM upd_one"), QStringList{"7"});
        QCOMPARE(probe.calls, QStringList{"hello"});

        // Forged digest, two bad paths, the missing file, the failed query and
        // the unknown type; the call of a missing component is not counted.
        const JobResult run = job("Application update");
        // 1 digest + 2 paths + 1 missing file + 1 query + 1 unknown type = 6. The copy job below
        // counts the same six.
        QCOMPARE(run.errorCount, 6);
        QVERIFY(!run.lastError.isEmpty());
        const JobResult items = job("Copy new files...");
        QVERIFY(items.finished);
        QCOMPARE(items.total, 15);
        QCOMPARE(items.errorCount, 6);
        QVERIFY(updater.statusIcon()->isBlinking());
        QVERIFY(requests(server, 1).first().startsWith("POST "));
    }

    void refusedUpdateFetchesNothing()
    {
        PythonServer server("updater/update_server.py");
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Updater updater;
        updater.setUrl(address(server, "files"));
        LogCapture log;
        // A second start while the box waits is turned away. The box comes
        // after the network wait, so look for it until it is there.
        QTimer poll;
        poll.setInterval(20);
        // Runs inside the first update(), which is still waiting in its box. The second update()
        // has to come before the Escape key, since after it the first run would no longer be under
        // way.
        auto onBox = [&updater](QWidget *box) {
            updater.update();
            auto *message = qobject_cast<QMessageBox *>(box);
            QVERIFY(message);
            QCOMPARE(message->windowTitle(), QString("Ažuriranje aplikacije "));
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
        };
        connect(&poll, &QTimer::timeout, [&poll, onBox] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                // Stopped before onBox, which starts another update and closes the box; a further
                // tick in between would enter it again.
                poll.stop();
                onBox(box);
            }
        });
        poll.start();
        updater.update();
        QVERIFY(log.contains(QtWarningMsg, "Azuriranje je vec u toku"));
        QVERIFY(log.contains(QtWarningMsg, "Korisnik odbio ažuriranje aplikacije"));
        QCOMPARE(job("Application update").errorCount, 0);
        QVERIFY(job("Downloading updates...").name.isEmpty());
        QVERIFY(!QFile::exists("a.txt"));
        // Two lines are asked for and one comes within the second: the start that was turned away
        // sent no request.
        QCOMPARE(server.lines(2, 1000).size(), 1);
        // A refusal must also release the running state, or no later update could start.
        QVERIFY(!updater.isUpdating());
    }

    void restartNowLeavesTheMainLoop()
    {
        PythonServer server("updater/update_server.py");
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Probe probe;
        Object::registerObject("/probe", &probe);
        Updater updater;
        updater.setUrl(address(server, "queries"));
        DialogAnswerer::instance()->answer("UpdateBox", "Ažuriraj");
        DialogAnswerer::instance()->answer("RestartBox", "Restartuj sada ");
        // Asked before the main loop runs, as from the start-up call row.
        updater.update();
        QCOMPARE(job("Application update").errorCount, 0);
        QVERIFY(UpdaterFixture::versions(db).contains("20990101000002"));
        QCOMPARE(probe.calls, QStringList{"from-query-run"});
        QTimer guard; // ends the loop should the request be lost
        guard.setSingleShot(true);
        // Any code other than the expected 0 would do: a lost request then fails the compare after
        // ten seconds and does not hang the test.
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guard.start(10000);
        // The restart was asked for before this loop began, so the request has to be remembered
        // and end the loop once it runs.
        QCOMPARE(DeferredExit::exec(), 0);
    }

    void exitWaitsForNestedLoops()
    {
        bool innerEnded = false;
        // Fires once the main loop runs, so the exit is requested from inside it, just before a
        // nested loop starts. That loop ends by its own timer after 300 ms, and only then is
        // innerEnded set.
        QTimer::singleShot(0, [&innerEnded] {
            QEventLoop inner;
            DeferredExit::request(0);
            QTimer::singleShot(300, &inner, &QEventLoop::quit);
            inner.exec();
            innerEnded = true;
        });
        QTimer guard; // ends the loop should the request be lost
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guard.start(10000);
        QCOMPARE(DeferredExit::exec(), 0);
        QVERIFY(innerEnded);
    }

    void certificateIsChecked()
    {
        SelfSignedCertificate certificate;
        QVERIFY(certificate.isValid());
        PythonServer server("updater/update_server.py", {"--tls", certificate.certificatePath(), certificate.keyPath()});
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Updater updater;
        // The case is the one that brings up the update box over plain HTTP, so no answered dialog
        // here means that its answer was never used.
        updater.setUrl(address(server, "files", "https"));
        LogCapture log;
        updater.update();
        QVERIFY(log.contains(QtCriticalMsg, "json error"));
        QVERIFY(answered().isEmpty());
        // The connection is dropped over the self-signed certificate before the form is sent, so
        // the server has no request to report.
        QVERIFY(server.lines(1, 1000).isEmpty());
    }
};

// The message boxes and the status icon need a QApplication, which this macro makes when the test
// is built with Qt Widgets.
QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
