// Sales that survive a killed database server: a till keeps selling while
// its MariaDB server is killed and started again. Commits whose answer was
// lost are told from failed ones and the sales finished, never repeated
// blindly; afterwards the database holds what the crash test demands. And
// the statements kept prepared on a connection are prepared again on the
// one the client opens after a restart, even under the same id. Cash
// withdrawals count once in the fiscal period, through killed servers.
#include "CrashRig.h"
#include "DocumentFixture.h"
#include "SqlQuery.h"
#include "StatementCache.h"
#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <dlfcn.h>
#include <sys/socket.h>

namespace {
// The period's document types: the deposit and the withdrawal, both
// registered by the fiscal device and numbered.
const char *const periodTypes = R"(
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (9, 'DEPOZIT', 'deposit', NULL, 0, 0, 0, 0, 0, 9, 0, 1, 0);
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (10, 'ISPLATA PROMETA', 'withdraw', NULL, 0, 0, 0, 0, 0, 10, 0, 2, 0)
)";

// Kills the server `kills` times, a random pause of [shortest, longest) ms
// apart, and after each restart waits until the till has closed one more
// document than before. Empty when every restart saw one closed.
QString killRepeatedly(OwnServer &server, TillRig &rig, QProcess *till, int kills, QRandomGenerator &random,
                       int shortest, int longest)
{
    int before = 0;
    for (int kill = 1; kill <= kills; ++kill) {
        QTest::qWait(int(random.bounded(shortest, longest)));
        server.kill();
        if (!server.start())
            return QStringLiteral("own MariaDB server did not start again");
        // The till goes on once the server is back.
        QElapsedTimer waited;
        waited.start();
        int now = rig.closed();
        while (now <= before && waited.elapsed() < 60000) {
            rig.drain(till);
            QTest::qWait(100);
            now = rig.closed();
        }
        if (now <= before)
            return QStringLiteral("nothing closed after restart %1").arg(kill);
        before = now;
    }
    return QString();
}
} // namespace

class TestServerKill : public QObject
{
    Q_OBJECT

private slots:
    void serverKilledMidSale()
    {
        REQUIRE_MYSQL();
        TempWorkDir folder;
        OwnServer server(folder.path());
        QVERIFY2(server.start(), "own MariaDB server did not start");
        ServerOverride useOwn(server.port());
        DocumentFixture db(DbFixture::Mysql);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY(CrashRig::prepare(db));
        TillRig rig(db, folder.path());
        QRandomGenerator random(20260302);
        QProcess *till = rig.startTill();
        QString why;
        QVERIFY2(rig.waitSettled(till, &why), qPrintable(why));
        rig.go(till);
        const int kills = 10;
        why = killRepeatedly(server, rig, till, kills, random, 150, 700);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        rig.stop(till);
        QVERIFY2(rig.settle(&why), qPrintable(why));
        const QStringList faults = rig.faults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        qInfo() << kills << "server kills," << rig.reported() << "sales reported," << rig.closed() << "closed";
    }

    // A withdrawal whose close meets a killed server counts once: the
    // period changes with the closed document or not at all, and neither
    // the settlement after the restart nor the till's memory of the period
    // adds it a second time.
    void serverKilledMidWithdrawal()
    {
        REQUIRE_MYSQL();
        TempWorkDir folder;
        OwnServer server(folder.path());
        QVERIFY2(server.start(), "own MariaDB server did not start");
        ServerOverride useOwn(server.port());
        DocumentFixture db(DbFixture::Mysql);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY2(db.exec(periodTypes), qPrintable(db.error()));
        TillRig rig(db, folder.path());
        QRandomGenerator random(20260317);
        QProcess *till = rig.startTill("withdraw");
        QString why;
        QVERIFY2(rig.waitSettled(till, &why), qPrintable(why));
        rig.go(till);
        // The window that matters (the server gone between the close's
        // statements and its commit, and still gone when the till reads
        // the period back) is narrow: many kills, close together.
        const int kills = 40;
        why = killRepeatedly(server, rig, till, kills, random, 30, 300);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        rig.stop(till);
        QVERIFY2(rig.settle(&why), qPrintable(why));
        const QStringList faults = rig.withdrawalFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        qInfo() << kills << "server kills," << rig.closed() << "withdrawals recorded";
    }

    void keptStatementsAfterARestartUnderTheSameId()
    {
        // After a restart the server numbers its connections from the
        // start again: the till's connection, opened again by the client,
        // can carry its old id, and none of its kept statements exist on
        // the server any more. Each is prepared again, rows or not.
        REQUIRE_MYSQL();
        TempWorkDir folder;
        OwnServer server(folder.path());
        QVERIFY2(server.start(), "own MariaDB server did not start");
        const QString name = QStringLiteral("kept-after-restart");
        auto open = [&](const QString &connection) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connection);
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(server.port());
            db.setUserName(QStringLiteral("root"));
            db.setDatabaseName(QStringLiteral("mysql"));
            db.setConnectOptions(QStringLiteral("CLIENT_FOUND_ROWS;MYSQL_OPT_RECONNECT=1"));
            db.open();
            return db;
        };
        auto id = [](const QSqlDatabase &db) {
            QSqlQuery query(db);
            return query.exec(QStringLiteral("SELECT CONNECTION_ID()")) && query.next() ? query.value(0).toInt() : -1;
        };
        const QString insert = QStringLiteral("INSERT INTO kept.t (id) VALUES (?)");
        const QString select = QStringLiteral("SELECT COUNT(*) FROM kept.t WHERE id <= ?");
        auto write = [&](const QSqlDatabase &db, int row, const QSqlQuery **used) {
            bool ok = false;
            const std::shared_ptr<QSqlQuery> query = StatementCache::prepared(db, insert, &ok);
            *used = query.get();
            query->bindValue(0, row);
            return ok && execQuery(*query);
        };
        auto count = [&](const QSqlDatabase &db, int upTo, const QSqlQuery **used) {
            bool ok = false;
            const std::shared_ptr<QSqlQuery> query = StatementCache::prepared(db, select, &ok);
            *used = query.get();
            query->bindValue(0, upTo);
            const int counted = ok && execQuery(*query) && query->next() ? query->value(0).toInt() : -1;
            while (query->next()) {
            }
            return counted;
        };
        // Connections of others first, so that the id to meet again after
        // the restart lies beyond those the server's start takes.
        auto spendIds = [&](int upTo) {
            for (int spent = 0; spent < 100; ++spent) {
                const QString other = QStringLiteral("kept-other-%1").arg(spent);
                int next = -1;
                {
                    next = id(open(other));
                }
                QSqlDatabase::removeDatabase(other);
                if (next < 0 || next >= upTo)
                    return;
            }
        };
        spendIds(20);
        {
            QSqlDatabase db = open(name);
            QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE DATABASE kept")));
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE kept.t (id INT PRIMARY KEY) ENGINE=InnoDB")));
            const QSqlQuery *inserter = nullptr, *reader = nullptr, *now = nullptr;
            QVERIFY(write(db, 1, &inserter));
            QCOMPARE(count(db, 1, &reader), 1);
            QVERIFY(write(db, 2, &now));
            QCOMPARE(now, inserter);
            QCOMPARE(count(db, 2, &now), 2);
            QCOMPARE(now, reader);
            const int before = id(db);

            server.kill();
            QVERIFY2(server.start(), "own MariaDB server did not start again");
            // Connections of others take ids until the next one is the old one.
            spendIds(before - 1);
            QSqlQuery(db).exec(QStringLiteral("SELECT 1")); // finds the connection gone
            const int after = id(db);
            if (after != before)
                QSKIP("the server gave the connection another id");
            QVERIFY2(write(db, 3, &now), "a kept insert after the restart");
            QVERIFY(now != inserter);
            QCOMPARE(count(db, 3, &now), 3);
            QVERIFY(now != reader);
        }
        QSqlDatabase::removeDatabase(name);
    }

    void keptStatementSentAgainAfterARestart()
    {
        // The client opens a lost connection again inside the very command
        // that finds it lost, and then sends that command as it was: a kept
        // statement reaches the new server under the old server's id. It is
        // prepared again and run once more, so the first write after the
        // restart succeeds, as the first sale after it must.
        REQUIRE_MYSQL();
        TempWorkDir folder;
        OwnServer server(folder.path());
        QVERIFY2(server.start(), "own MariaDB server did not start");
        const QString name = QStringLiteral("kept-sent-again");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(server.port());
            db.setUserName(QStringLiteral("root"));
            db.setDatabaseName(QStringLiteral("mysql"));
            db.setConnectOptions(QStringLiteral("CLIENT_FOUND_ROWS;MYSQL_OPT_RECONNECT=1"));
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE DATABASE kept")));
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE kept.t (id INT PRIMARY KEY) ENGINE=InnoDB")));
            const QString insert = QStringLiteral("INSERT INTO kept.t (id) VALUES (?)");
            QString error;
            QVERIFY2(StatementCache::executed(db, insert, {1}, &error), qPrintable(error));
            QVERIFY2(StatementCache::executed(db, insert, {2}, &error), qPrintable(error));

            server.kill();
            QVERIFY2(server.start(), "own MariaDB server did not start again");
            // A byte on the old connection comes back as a reset: the
            // client's next write fails, and it opens the connection again
            // inside that write.
            const int socket = clientSocket(db);
            QVERIFY(socket >= 0);
            QVERIFY(::send(socket, "\0", 1, MSG_NOSIGNAL) == 1);
            for (int waited = 0; waited < 200 && !resetArrived(socket); ++waited)
                QThread::msleep(10);

            QVERIFY2(StatementCache::executed(db, insert, {3}, &error), qPrintable(error));
            QVERIFY2(StatementCache::executed(db, insert, {4}, &error), qPrintable(error));
            QSqlQuery count(db);
            QVERIFY(count.exec(QStringLiteral("SELECT COUNT(*) FROM kept.t")) && count.next());
            QCOMPARE(count.value(0).toInt(), 4);
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    // The socket of the connection as the client library holds it.
    static int clientSocket(const QSqlDatabase &db)
    {
        using Socket = int (*)(void *);
        void *library = dlopen("libmariadb.so.3", RTLD_LAZY | RTLD_NOLOAD);
        const auto socketOf = library ? reinterpret_cast<Socket>(dlsym(library, "mysql_get_socket")) : nullptr;
        const QVariant handle = db.driver()->handle();
        if (!socketOf || qstrcmp(handle.typeName(), "MYSQL*") != 0)
            return -1;
        return socketOf(*static_cast<void *const *>(handle.constData()));
    }

    static bool resetArrived(int socket)
    {
        int pending = 0;
        socklen_t size = sizeof pending;
        return ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &pending, &size) == 0 && pending != 0;
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (CrashRig::isTillRun(argc, argv))
        return CrashRig::runTill(QString::fromLatin1(argv[2]));
    qputenv("QTEST_FUNCTION_TIMEOUT", "900000");
    TestServerKill test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serverkill.moc"
