// The access synchronisation against the central-server stand-in: the
// envelope and the clock, event pushes with their pictures, failures,
// time-outs, a connection dropped mid-reply and a restart before the
// acknowledgement, one roll call at a time, the file queue across
// restarts, and the merge of clone and pull replies on both engines.
#include "Access.h"
#include "AccessFixture.h"
#include "AccessModel.h"
#include "AccessSync.h"
#include "Card.h"
#include "CardModel.h"
#include "CentralServer.h"
#include "Clock.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "SubjectGraphModel.h"
#include "SubjectModel.h"
#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

QStringList serverArgs()
{
    return {QStringLiteral("--access"), TestEnv::sourceFile(QStringLiteral("tests/access/fixtures/access_server.json")),
            QStringLiteral("--delay"), QStringLiteral("0.6")};
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The requests the server saw after the first `from`, waiting for `count` of them.
QList<QJsonObject> since(CentralServer &server, int from, int count, int timeoutMs = 10000)
{
    return server.requests(from + count, timeoutMs).mid(from);
}

// A sync that leaves its own timer alone: tests run roll calls themselves.
std::unique_ptr<AccessSync> makeSync(const QString &url)
{
    auto sync = std::make_unique<AccessSync>();
    // Its first roll call, due 100 ms after construction, runs now without
    // an address: it sends nothing and leaves the next one 30 s away.
    sync->rollCall();
    sync->setUrl(url);
    sync->setTimeout(5000);
    return sync;
}

} // namespace

class TestAccessSync : public QObject
{
    Q_OBJECT

    bool events(AccessFixture &db, int count)
    {
        for (int i = 1; i <= count; ++i) {
            if (!db.exec(QStringLiteral("INSERT INTO access (id, subject_id, access_time, granted, card_code) "
                                        "VALUES (%1, 100, '2026-01-15 10:00:0%1', 0, 'A100')")
                             .arg(i)))
                return false;
        }
        return true;
    }

private slots:
    void init() { Clock::instance()->setClockSource(Clock::NTP); }

    void withoutUrlNothingIsSent()
    {
        LogCapture log;
        AccessSync sync;
        QCOMPARE(sync.url(), QString());
        sync.rollCall();
        QVERIFY(sync.lastError().contains("url"));
        QVERIFY(log.contains(QtCriticalMsg, "nista nije poslato"));
        QCOMPARE(sync.pendingInterval(), AccessSync::shortInterval);
    }

    void envelopeAndClock()
    {
        CentralServer server(serverArgs());
        auto sync = makeSync(server.url("/access?r=access/sync&bez&a=b=c"));
        sync->setCenterId(2);
        const QJsonObject request = sync->initRequest();
        QCOMPARE(request.value("r").toString(), QStringLiteral("access/sync"));
        QVERIFY(!request.contains("bez") && !request.contains("a"));
        QCOMPARE(request.value("center").toObject().value("id").toInt(), 2);
        QVERIFY(request.value("time").toObject().contains("clockSource"));

        // The server's time sets the clock's source; the system clock is set
        // only through the configured program, with fixed arguments.
        QTemporaryDir dir;
        const QString script = dir.filePath("sat.sh");
        QVERIFY(writeFile(script, "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/args\"\n"));
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        sync->setClockCommand(script);
        Clock::instance()->setClockSource(Clock::File);
        sync->getTime();
        QCOMPARE(Clock::instance()->clockSource(), Clock::Sync);
        QFile args(dir.filePath("args"));
        QVERIFY(args.open(QIODevice::ReadOnly));
        QVERIFY(args.readAll().trimmed().startsWith("date -s @"));
        const QList<QJsonObject> seen = server.requests(1);
        QCOMPARE(seen.first().value("content_type").toString(), QStringLiteral("application/json"));
        QCOMPARE(seen.first().value("keys").toArray().size(), 3);   // center, r, time

        // A time that is no time changes nothing.
        Clock::instance()->setClockSource(Clock::File);
        sync->onTime(json(R"({"time": {"utc": 5}})"));
        QCOMPARE(Clock::instance()->clockSource(), Clock::File);
        QVERIFY(sync->lastError().contains("vrijeme"));
    }

    void pushesEvents_data() { DbFixture::addEngineRows(); }
    void pushesEvents()
    {
        ACCESS_FIXTURE(db);
        TempWorkDir dir;
        QVERIFY(events(db, 3));
        QVERIFY(writeFile("image/access/2.jpg", "\xff\xd8 slika"));
        QVERIFY(writeFile("keep.jpg", "tudji"));
        CentralServer server(serverArgs());
        auto sync = makeSync(server.url("/access"));
        sync->rollCall();

        // Oldest first, each once, the picture along with its event; then a pull.
        const QList<QJsonObject> seen = server.requests(4);
        QCOMPARE(seen.size(), 4);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(seen.at(i).value("access_id").toInt(), i + 1);
            QCOMPARE(seen.at(i).value("image").toBool(), i == 1);
        }
        QVERIFY(seen.at(3).contains("version"));
        QCOMPARE(db.cli("SELECT COUNT(*) FROM access WHERE remote_id IS NULL"), QStringList{"0"});
        QVERIFY(!QFile::exists("image/access/2.jpg"));
        QVERIFY(QFile::exists("keep.jpg"));
        QCOMPARE(sync->pendingInterval(), AccessSync::longInterval);

        // A reply naming a file the event did not carry deletes nothing.
        QVERIFY(db.exec("INSERT INTO access (id, access_time, granted) VALUES (4, '2026-01-15 10:01:00', 0)"));
        QVERIFY(writeFile("image/access/4.jpg", "\xff\xd8 cetiri"));
        sync->setUrl(server.url("/access/foreign"));
        sync->rollCall();
        QCOMPARE(db.cli("SELECT COUNT(*) FROM access WHERE remote_id IS NULL"), QStringList{"0"});
        QVERIFY(QFile::exists("keep.jpg"));
        QVERIFY(QFile::exists("image/access/4.jpg"));
        QVERIFY(sync->lastError().contains("./keep.jpg"));
    }

    void failuresKeepEvents_data() { DbFixture::addEngineRows(); }
    void failuresKeepEvents()
    {
        ACCESS_FIXTURE(db);
        TempWorkDir dir;
        QVERIFY(events(db, 2));
        CentralServer server(serverArgs());

        // Refused: six tries of the oldest, nothing after it, no pull.
        auto sync = makeSync(server.url("/access/refuse"));
        sync->rollCall();
        QList<QJsonObject> seen = server.requests(7, 3000);
        QCOMPARE(seen.size(), 6);
        for (const QJsonObject &line : seen)
            QCOMPARE(line.value("access_id").toInt(), 1);
        QCOMPARE(sync->pendingInterval(), AccessSync::shortInterval);
        QCOMPARE(db.cli("SELECT COUNT(*) FROM access WHERE remote_id IS NULL"), QStringList{"2"});

        // No answer in time: given up, the event stays.
        sync->setUrl(server.url("/access/silent"));
        sync->setTimeout(300);
        QElapsedTimer took;
        took.start();
        {
            LogCapture log;
            std::unique_ptr<Access> oldest(AccessModel::firstUnsynced());
            QCOMPARE(sync->pushAccess(oldest.get()), 0);
            QVERIFY(took.elapsed() < 3000);
            QVERIFY(log.contains(QtCriticalMsg, "300 ms"));
        }

        // The connection drops mid-reply after the server kept the event;
        // after a restart the event goes again and the server knows it: it
        // is neither lost here nor stored twice there.
        sync->setUrl(server.url("/access/drop"));
        sync->setTimeout(5000);
        Access *first = AccessModel::firstUnsynced();
        QCOMPARE(sync->pushAccess(first), 0);
        delete first;
        QCOMPARE(db.cli("SELECT COUNT(*) FROM access WHERE remote_id IS NULL"), QStringList{"2"});
        const int before = server.requests(8).size();
        sync = makeSync(server.url("/access"));
        sync->rollCall();
        seen = since(server, before, 3);
        QCOMPARE(seen.at(0).value("access_id").toInt(), 1);
        QVERIFY(seen.at(0).value("duplicate").toBool());
        QCOMPARE(seen.at(1).value("access_id").toInt(), 2);
        QVERIFY(!seen.at(1).value("duplicate").toBool());
        QCOMPARE(db.cli("SELECT COUNT(*) FROM access WHERE remote_id IS NULL"), QStringList{"0"});
    }

    // The server took the event but its id cannot be stored here: the roll
    // call ends instead of pushing the same event again and again.
    void acceptedButNotStored()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        TempWorkDir dir;
        QVERIFY(events(db, 1));
        // The server's first remote id is taken already.
        QVERIFY(db.exec("INSERT INTO access (id, access_time, granted, remote_id) VALUES (9, '2026-01-15 09:00:00', 0, 10001)"));
        QVERIFY(db.exec("CREATE UNIQUE INDEX access_remote_once ON access (remote_id)"));
        CentralServer server(serverArgs());
        auto sync = makeSync(server.url("/access"));
        LogCapture log;
        sync->rollCall();
        QCOMPARE(server.requests(2, 2000).size(), 1);
        QVERIFY(log.contains("nije uspjesno saccuvan"));
        QVERIFY(sync->lastError().contains("remote_id nije sacuvan"));
        QCOMPARE(sync->pendingInterval(), AccessSync::shortInterval);
    }

    void oneRollCallAtATime()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        TempWorkDir dir;
        QVERIFY(events(db, 2));
        CentralServer server(serverArgs());
        auto sync = makeSync(server.url("/access/slow"));
        // Asked for while the first push waits for its reply.
        QTimer::singleShot(100, sync.get(), [&sync] {
            sync->syncNow();
            sync->rollCall();
        });
        sync->rollCall();
        QCOMPARE(sync->pendingInterval(), 10);   // the held-back roll call follows at once
        // ... and finds nothing left to push: a pull only.
        const QList<QJsonObject> seen = server.requests(4);
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen.at(0).value("access_id").toInt(), 1);
        QCOMPARE(seen.at(1).value("access_id").toInt(), 2);
        QVERIFY(seen.at(2).contains("version") && seen.at(3).contains("version"));
    }

    void fileQueueSurvivesRestarts()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        TempWorkDir dir;
        CentralServer server(serverArgs());
        QVERIFY(writeFile(AccessSync::queueFolder() + "/napomena.txt", "ostaje"));
        {
            auto sync = makeSync(server.url("/access/refuse"));
            QVERIFY(sync->queueFile(json(R"({"name": "a.jpg", "base64": "AAAA", "saved": false})")));
            QVERIFY(sync->queueFile(json(R"({"name": "b.jpg", "base64": "BBBB", "saved": false})")));
            sync->rollCall();
            QCOMPARE(sync->files().size(), 2);
            QCOMPARE(sync->pendingInterval(), AccessSync::shortInterval);
        }
        // A restart finds both, in their order, and sends each once.
        const int before = server.requests(6).size();
        auto sync = makeSync(server.url("/access"));
        QCOMPARE(sync->files().size(), 2);
        QCOMPARE(sync->files().first().toObject().value("name").toString(), QStringLiteral("a.jpg"));
        sync->rollCall();
        const QList<QJsonObject> seen = since(server, before, 3);
        QCOMPARE(seen.at(0).value("file").toString(), QStringLiteral("a.jpg"));
        QCOMPARE(seen.at(1).value("file").toString(), QStringLiteral("b.jpg"));
        QVERIFY(!seen.at(0).value("duplicate").toBool() && !seen.at(1).value("duplicate").toBool());
        QCOMPARE(sync->files().size(), 0);
        QCOMPARE(QDir(AccessSync::queueFolder()).entryList(QDir::Files), QStringList{"napomena.txt"});
        QCOMPARE(sync->pendingInterval(), AccessSync::longInterval);
    }

    void cloneAndPull_data() { DbFixture::addEngineRows(); }
    void cloneAndPull()
    {
        ACCESS_FIXTURE(db);
        TempWorkDir dir;
        CentralServer server(serverArgs());
        auto sync = makeSync(server.url("/access"));
        const int cards = CardModel::instance()->rowCount();

        // An empty array replaces nothing unless the reply says it is complete.
        sync->onClone(json(R"({"card": []})"));
        QCOMPARE(CardModel::instance()->rowCount(), cards);
        QCOMPARE(db.cli("SELECT COUNT(*) FROM card"), QStringList{QString::number(cards)});

        // Clone: the tables follow the reply; the cards, not in it, stay.
        sync->clone();
        QCOMPARE(db.cli("SELECT version FROM subject WHERE id IN (100, 200) ORDER BY id"), (QStringList{"3", "4"}));
        QVERIFY(SubjectModel::instance()->rowsById.contains(200));
        QCOMPARE(CardModel::instance()->rowCount(), cards);
        QCOMPARE(sync->version(), 4);

        // Pull: a known subject is updated in place, new rows are added.
        Subject *boris = static_cast<Subject *>(SubjectModel::instance()->rowsById.value(101));
        const int held = SubjectModel::instance()->rowCount();
        sync->pull();
        QCOMPARE(SubjectModel::instance()->rowsById.value(101), boris);
        QCOMPARE(boris->name(), QStringLiteral("Boris Bojic"));
        QCOMPARE(SubjectModel::instance()->rowCount(), held + 1);
        QVERIFY(CardModel::instance()->findCard("C201", "mifare"));
        QVERIFY(SubjectGraphModel::instance()->rowsById.contains(950));
        QCOMPARE(db.cli("SELECT name FROM subject WHERE id = 201"), QStringList{"Drugi"});
        QCOMPARE(sync->version(), 5);

        // The daily clone: a roll call at 23:54 pulls, the next at 23:59 clones.
        FixedClock clock(QDateTime(QDate(2026, 1, 15), QTime(23, 54)));
        LogCapture log;
        sync->rollCall();
        QVERIFY(log.contains("rollColl pull"));
        QVERIFY(!log.contains("rollColl clone"));
        clock.set(QDateTime(QDate(2026, 1, 15), QTime(23, 59)));
        sync->rollCall();
        QVERIFY(log.contains("rollColl clone"));

        // Complete and empty: the table goes.
        sync->onClone(json(R"({"card": [], "complete": true})"));
        QCOMPARE(db.cli("SELECT COUNT(*) FROM card"), QStringList{"0"});
    }
};

QTEST_MAIN(TestAccessSync)
#include "tst_accesssync.moc"
