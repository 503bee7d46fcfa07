#include "Baza.h"
#include "DbFixture.h"
#include "DialogAnswerer.h"
#include "LogCapture.h"
#include "SecondSession.h"
#include "SqlTransaction.h"
#include "SqliteClient.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QSqlError>
#include <QtConcurrent>
#include <QtTest>

namespace {

QString hexThreadId() { return QString::number(quintptr(QThread::currentThreadId()), 16); }

// Runs a function on a new thread and waits for it.
void runOnThread(const std::function<void()> &work)
{
    QThread *thread = QThread::create(work);
    thread->setObjectName(QStringLiteral("TestWorker"));
    thread->start();
    QVERIFY(thread->wait(60000));
    delete thread;
}

int countRows(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    if (!q.exec("SELECT COUNT(*) FROM " + table) || !q.next())
        return -1;
    return q.value(0).toInt();
}

} // namespace

class TestConnections : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DialogAnswerer::instance()->setRejectUnanswered(true); }

    void mainThreadUsesDefaultConnection()
    {
        DbFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        LogCapture log;
        QSqlDatabase first = Baza::instance()->database();
        QSqlDatabase second = Baza::instance()->database();
        QCOMPARE(log.lines().size(), 0);
        QCOMPARE(first.connectionName(), QString(QSqlDatabase::defaultConnection));
        QCOMPARE(second.connectionName(), first.connectionName());
        QVERIFY(second.isOpen());

        QVERIFY(Baza::instance()->createThreadConnection());
        QVERIFY(log.contains(QtDebugMsg, "Konekcija za nit vec postoji"));
        Baza::instance()->closeThreadConnection();
        QVERIFY(log.contains(QtWarningMsg, "Pokrenuto zatvaranje glavne konekcije, greska?? Aktivne konekcije "));
        QVERIFY(Baza::instance()->database().isOpen());
    }

    void workerGetsOwnConnection_data() { DbFixture::addEngineRows(); }
    void workerGetsOwnConnection()
    {
        ENGINE_FIXTURE(fx);
        LogCapture log;
        QString name, expected, options;
        bool open = false;
        int rows = -1;
        QStringList namesAfterClose;
        runOnThread([&] {
            QSqlDatabase db = Baza::instance()->database();
            name = db.connectionName();
            expected = hexThreadId();
            options = db.connectOptions();
            open = db.isOpen();
            rows = countRows(db, "migration");
            db = QSqlDatabase();
            Baza::instance()->closeThreadConnection();
            namesAfterClose = QSqlDatabase::connectionNames();
            Baza::instance()->closeThreadConnection();
        });
        QVERIFY(log.contains(QtWarningMsg, "Nit nema svoju db konekciju, kreiram novu"));
        QCOMPARE(name, expected);
        QVERIFY(open);
        QCOMPARE(rows, 1);
        if (fx.engine() == DbFixture::Mysql)
            QCOMPARE(options, QString("CLIENT_FOUND_ROWS;MYSQL_OPT_CONNECT_TIMEOUT=10"));
        // Only the worker's connection went away.
        QCOMPARE(namesAfterClose, QStringList{QString(QSqlDatabase::defaultConnection)});
        QVERIFY(log.contains(QtWarningMsg, "Konekcija za nit NE postoji"));
        QVERIFY(fx.db().isOpen());
    }

    void finishedThreadLeavesNoConnection_data() { DbFixture::addEngineRows(); }
    void finishedThreadLeavesNoConnection()
    {
        ENGINE_FIXTURE(fx);
        QString name;
        runOnThread([&] { name = Baza::instance()->database().connectionName(); });
        QVERIFY(!name.isEmpty());
        QVERIFY(!QSqlDatabase::connectionNames().contains(name));
    }

    // A connection left under a thread id by another thread does not stop a
    // new thread with that id from working.
    void recycledThreadId_data() { DbFixture::addEngineRows(); }
    void recycledThreadId()
    {
        ENGINE_FIXTURE(fx);
        QSemaphore idKnown, staleAdded;
        QString id;
        int rows = -1;
        QThread *thread = QThread::create([&] {
            id = hexThreadId();
            idKnown.release();
            staleAdded.acquire();
            rows = countRows(Baza::instance()->database(), "migration");
            Baza::instance()->closeThreadConnection();
        });
        thread->start();
        idKnown.acquire();
        {
            QSqlDatabase stale = QSqlDatabase::addDatabase(Baza::dbType, id);
            stale.setDatabaseName(Baza::dbName);
        }
        staleAdded.release();
        QVERIFY(thread->wait(60000));
        delete thread;
        QCOMPARE(rows, 1);
        QVERIFY(!QSqlDatabase::connectionNames().contains(id));
    }

    void poolJobOpensAndCloses_data() { DbFixture::addEngineRows(); }
    void poolJobOpensAndCloses()
    {
        ENGINE_FIXTURE(fx);
        QFuture<QPair<QString, int>> job = QtConcurrent::run([] {
            QPair<QString, int> result;
            if (Baza::instance()->createThreadConnection()) {
                QSqlDatabase db = Baza::instance()->database();
                result = {db.connectionName(), countRows(db, "sequence")};
            }
            Baza::instance()->closeThreadConnection();
            return result;
        });
        // Waiting with waitForFinished() could run the job on this thread.
        QTRY_VERIFY_WITH_TIMEOUT(job.isFinished(), 60000);
        QCOMPARE(job.result().second, 0);
        QVERIFY(!job.result().first.isEmpty());
        QVERIFY(job.result().first != QString(QSqlDatabase::defaultConnection));
        QVERIFY(!QSqlDatabase::connectionNames().contains(job.result().first));
    }

    // The server ends the program's session (an administrator's KILL, a
    // restart, the idle time-out). The client does not open it again by
    // itself, so nothing runs in a session without the program's settings:
    // the next call for the connection opens it again, in UTC. Ended while
    // idle, it is found before the first statement, which goes through.
    // Ended inside a transaction, it stays ended until the transaction is:
    // the later statements fail instead of running outside it.
    void serverEndedSessionOpensAgainWithItsSettings()
    {
        REQUIRE_MYSQL();
        DbFixture fx(DbFixture::Mysql);
        QVERIFY(fx.isValid());
        SecondSession admin(fx.name());
        QVERIFY(admin.isOpen());
        auto session = [](const QSqlDatabase &db) {
            QSqlQuery q(db);
            if (!q.exec("SELECT @@session.time_zone, CONNECTION_ID()") || !q.next())
                return q.lastError().text();
            return q.value(0).toString() + '|' + q.value(1).toString();
        };
        auto insert = [](const QSqlDatabase &db, const QString &name) {
            return QSqlQuery(db).exec("INSERT INTO note (name) VALUES ('" + name + "')");
        };
        QVERIFY(QSqlQuery(fx.db()).exec("CREATE TABLE note (name VARCHAR(40)) ENGINE=InnoDB"));
        LogCapture log;
        log.setQuiet(true);

        const qint64 idle = SecondSession::connectionId(Baza::instance()->database());
        QVERIFY(admin.killConnection(idle));
        QSqlDatabase db = Baza::instance()->database();
        QVERIFY(log.contains(QtWarningMsg, "Server je prekinuo vezu, otvaram novu"));
        const QString reopened = session(db);
        QVERIFY2(reopened.startsWith("+00:00|"), qPrintable(reopened));
        QVERIFY(reopened != "+00:00|" + QString::number(idle));

        // Found lost by a statement held on the old handle: it fails, and so
        // does the next one, which the client once ran in a new session.
        QVERIFY(admin.killConnection(SecondSession::connectionId(db)));
        QVERIFY(!insert(db, "lost"));
        QVERIFY(!insert(db, "after"));
        QVERIFY(session(Baza::instance()->database()).startsWith("+00:00|"));

        {
            SqlTransaction transaction(Baza::instance()->database());
            QVERIFY(transaction.isActive());
            QVERIFY(insert(Baza::instance()->database(), "inside"));
            QVERIFY(admin.killConnection(SecondSession::connectionId(Baza::instance()->database())));
            QVERIFY(!insert(Baza::instance()->database(), "outside"));
            QVERIFY(!insert(Baza::instance()->database(), "outside again"));
            QVERIFY(log.contains(QtWarningMsg, "Server je prekinuo vezu usred transakcije"));
            QVERIFY(!transaction.commit());
        }
        QVERIFY(insert(Baza::instance()->database(), "next"));
        QCOMPARE(fx.clientRows("SELECT name FROM note"), QStringList{"next"});
        QVERIFY(session(Baza::instance()->database()).startsWith("+00:00|"));
    }

    void newSqliteFileGetsSchema()
    {
        TempWorkDir dir;
        DbFixture::dropConnections();
        Baza::dbType = "QSQLITE";
        Baza::dbName = dir.filePath("fresh.db");
        Baza::dbPort = "not a number";
        LogCapture log;
        QSqlDatabase db = Baza::instance()->database();
        QVERIFY(db.isOpen());
        QCOMPARE(db.port(), 0);
        QVERIFY(log.contains("Kreiram bazu is upita"));
        int code = -1;
        const QByteArray tables = TestEnv::runSqlite({Baza::dbName, ".tables"}, {}, &code);
        QCOMPARE(code, 0);
        for (const char *table : {"object", "object_property", "object_connection", "sequence", "migration"})
            QVERIFY2(QString(tables).split(QRegularExpression("\\s+")).contains(table), table);
        QSqlQuery q(db);
        QVERIFY(q.exec("INSERT INTO object (`group`, class, name) VALUES ('g', 'Timer', 'kept')"));
        db = QSqlDatabase();

        // An existing file is opened as it is, never initialised again.
        DbFixture::dropConnections();
        log.clear();
        db = Baza::instance()->database();
        QVERIFY(db.isOpen());
        QVERIFY(!log.contains("Kreiram bazu is upita"));
        QVERIFY(!log.contains("Executed SQL"));
        QCOMPARE(countRows(db, "object"), 1);
        db = QSqlDatabase();
        DbFixture::dropConnections();
        Baza::dbPort = "3306";
    }

    // The file runs on the write-ahead log with full syncs, on every
    // connection: a reader that began before a sale's commit goes on
    // reading the state it began with and does not hold the commit up, and
    // sees the sale once it begins again.
    void sqliteReadersGoOnWhileASaleCommits()
    {
        DbFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        QSqlDatabase writer = Baza::instance()->database();
        auto pragma = [](const QSqlDatabase &db, const QString &name) {
            QSqlQuery q(db);
            return q.exec("PRAGMA " + name) && q.next() ? q.value(0).toString() : QString();
        };
        QCOMPARE(pragma(writer, "journal_mode"), QString("wal"));
        QCOMPARE(pragma(writer, "synchronous"), QString("2"));

        QSemaphore readerBegan;
        QSemaphore writerCommitted;
        QSemaphore readerDone;
        QStringList seen;
        QThread *reader = QThread::create([&] {
            QSqlDatabase db = Baza::instance()->database();
            seen << pragma(db, "journal_mode") << pragma(db, "synchronous");
            QSqlQuery q(db);
            q.exec("BEGIN");
            seen << QString::number(countRows(db, "sequence"));
            readerBegan.release();
            writerCommitted.acquire();
            seen << QString::number(countRows(db, "sequence"));
            q.exec("COMMIT");
            seen << QString::number(countRows(db, "sequence"));
            readerDone.release();
        });
        reader->start();

        QVERIFY(writer.transaction());
        QSqlQuery q(writer);
        for (int i = 0; i < 200; ++i)
            QVERIFY(q.exec(QString("INSERT INTO sequence (name) VALUES ('s%1')").arg(i)));
        QVERIFY(readerBegan.tryAcquire(1, 30000));
        QElapsedTimer commit;
        commit.start();
        QVERIFY2(writer.commit(), qPrintable(writer.lastError().text()));
        // A rollback journal would wait here for the reader (busy time-out).
        QVERIFY(commit.elapsed() < 2000);
        writerCommitted.release();
        QVERIFY(readerDone.tryAcquire(1, 30000));
        QVERIFY(reader->wait(30000));
        delete reader;
        QCOMPARE(seen, (QStringList{"wal", "2", "0", "0", "200"}));
    }

    // A statement left reading on the till's connection holds its read
    // snapshot: once another connection commits, the till's begin is
    // refused as locked out, the statement is named, and nothing stays
    // open. Finished, the same begin goes through. A begin refused for
    // another reason (one already open) is not taken for a lock-out.
    void refusedBeginSaysWhy()
    {
        DbFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        QSqlDatabase till = Baza::instance()->database();
        QSqlQuery fill(till);
        for (int i = 0; i < 300; ++i)
            QVERIFY(fill.exec(QString("INSERT INTO sequence (name) VALUES ('s%1')").arg(i)));
        QSqlQuery listing(till);
        QVERIFY(listing.exec("SELECT name FROM sequence") && listing.next());
        QCOMPARE(SqliteClient::activeStatements(till), QStringList{"SELECT name FROM sequence"});
        // Another connection commits: a thread of the till's own.
        runOnThread([] {
            QSqlQuery other(Baza::instance()->database());
            QVERIFY(other.exec("INSERT INTO sequence (name) VALUES ('elsewhere')"));
        });
        {
            LogCapture log;
            SqlTransaction refused(till);
            QVERIFY(!refused.isActive());
            QVERIFY(refused.lockedOut());
            QVERIFY2(!refused.error().isEmpty(), qPrintable(refused.error()));
            QVERIFY(log.contains(QtCriticalMsg, "SELECT name FROM sequence"));
            QVERIFY(!SqliteClient::inTransaction(till));
        }
        listing.finish();
        QVERIFY(SqliteClient::activeStatements(till).isEmpty());
        {
            SqlTransaction begun(till);
            QVERIFY2(begun.isActive(), qPrintable(begun.error()));
            QVERIFY(!begun.lockedOut());
        }

        QVERIFY(fill.exec("BEGIN"));
        {
            LogCapture log;
            SqlTransaction nested(till);
            QVERIFY(!nested.isActive());
            QVERIFY(!nested.lockedOut());
            QVERIFY2(nested.error().contains("within a transaction"), qPrintable(nested.error()));
        }
        // Not this object's to end: the transaction begun before stays.
        QVERIFY(SqliteClient::inTransaction(till));
        QVERIFY(fill.exec("ROLLBACK"));
    }

    void memoryDatabaseGetsSchema()
    {
        DbFixture::dropConnections();
        Baza::dbType = "QSQLITE";
        Baza::dbName = ":memory:";
        QSqlDatabase db = Baza::instance()->database();
        QVERIFY(db.isOpen());
        QCOMPARE(countRows(db, "migration"), 1);
        QSqlQuery q(db);
        QVERIFY(q.exec("INSERT INTO sequence (name) VALUES ('x')"));
        db = QSqlDatabase();
        DbFixture::dropConnections();
    }

    void showFeaturesPrintsEveryFeature()
    {
        DbFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        LogCapture log;
        Baza::instance()->showFeatures();
        const auto lines = log.lines();
        QCOMPARE(lines.size(), 16);
        QVERIFY(lines.first().text.contains("Driver features:"));
        QCOMPARE(lines.at(1).text, QString(" + QSqlDriver::Transactions"));
        QCOMPARE(lines.at(15).text.mid(3), QString("QSqlDriver::CancelQuery"));
    }

    // Without a person and off the main thread a refused login fails plainly:
    // no dialog, false, and a connection that is not open.
    void refusedLoginOffMainThread()
    {
        REQUIRE_MYSQL();
        TestEnv::MysqlDatabase scratch;
        DbFixture::dropConnections();
        DbFixture::useMysqlServer(scratch.name(), "nobody_here", "wrong");
        const int dialogsBefore = DialogAnswerer::instance()->answered().size();
        LogCapture log;
        log.setQuiet(true);
        bool created = true, open = true;
        runOnThread([&] {
            created = Baza::instance()->createThreadConnection();
            open = Baza::instance()->database().isOpen();
            Baza::instance()->closeThreadConnection();
        });
        QVERIFY(!created);
        QVERIFY(!open);
        QVERIFY(log.contains(QtCriticalMsg, "Greska povezivanja sa serverom"));
        QCOMPARE(DialogAnswerer::instance()->answered().size(), dialogsBefore);
        DbFixture::dropConnections();
    }
};

QTEST_MAIN(TestConnections)
#include "tst_connections.moc"
