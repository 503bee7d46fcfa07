// The schema step that brings the date-times of an older database to UTC in
// their one stored form: every older SQLite form, MariaDB's local DATETIME
// values and TIMESTAMP columns, each keeping its moment; run again, it
// changes nothing.
#include "LogCapture.h"
#include "OwnServer.h"
#include "SecondSession.h"
#include "StoredTimeUpgrade.h"
#include "Updater.h"
#include "UpdaterFixture.h"

#include <QScopeGuard>
#include <QScopedPointer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <ctime>

namespace {

const char *const stepVersion = "20230105090000";

struct ZoneGuard {
    ZoneGuard(const char *zone)
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneGuard()
    {
        qputenv("TZ", "UTC");
        tzset();
    }
};

QStringList issueDates(const DbFixture &db)
{
    return db.clientRows(QStringLiteral("SELECT id, issue_date, due_date FROM document ORDER BY id"));
}

} // namespace

class TestStoredTimeUpgrade : public QObject
{
    Q_OBJECT

private slots:
    // Local times of the rows, in Montenegro's zone: 02:30 on the autumn
    // change's day comes twice and reads as its first pass.
    void sqliteForms()
    {
        ZoneGuard zone("Europe/Podgorica");
        DbFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(UpdaterFixture::setVersions({"20221214223000"}));
        QVERIFY(UpdaterFixture::exec({
            "INSERT INTO document (id, issue_date, due_date) VALUES"
            " (1, '2026-12-15T12:51:32+01:00', '2026-12-15T11:25:49.781'),"
            " (2, '2026-12-15T11:25:49Z', '2026-12-15 12:25:49'),"
            " (3, '2026-07-01T14:03:11+02:00', '2026-10-25 02:30:00'),"
            " (4, '2026-10-25T02:30:00+01:00', '2026-12-15T11:25:49.5Z'),"
            " (5, 'nije datum', NULL),"
            " (6, '2026-03-29T04:30:00', '')",
            "INSERT INTO shift (id, user_id, start, end) VALUES (1, 1, '2026-10-25T02:59:59.999', '2026-10-25T03:00:00')",
            "INSERT INTO access (id, access_time) VALUES (1, '2026-10-25T03:00:00+01:00')"}));
        const QStringList converted{"1\t2026-12-15T11:51:32Z\t2026-12-15T10:25:49Z",
                                    "2\t2026-12-15T11:25:49Z\t2026-12-15T11:25:49Z",
                                    "3\t2026-07-01T12:03:11Z\t2026-10-25T00:30:00Z",
                                    "4\t2026-10-25T01:30:00Z\t2026-12-15T11:25:49Z",
                                    "5\tnije datum\t",
                                    "6\t2026-03-29T02:30:00Z\t"};

        LogCapture log;
        {
            Updater updater;
            QCOMPARE(updater.dbVersion(), QString(Updater::latestDbVersion));
        }
        QCOMPARE(issueDates(db), converted);
        QCOMPARE(db.clientRows("SELECT start, end FROM shift"), QStringList{"2026-10-25T00:59:59Z\t2026-10-25T02:00:00Z"});
        QCOMPARE(db.clientRows("SELECT access_time FROM access"), QStringList{"2026-10-25T02:00:00Z"});
        // What cannot be read stays, and is named in the log.
        QVERIFY(log.contains(QtWarningMsg, "Necitljiv datum ostaje kakav jeste:"));
        QVERIFY(log.contains("nije datum"));
        QVERIFY(UpdaterFixture::versions(db).contains(stepVersion));

        // Recorded: a second run converts nothing. Not recorded: the form
        // itself is left alone, so the values stay as they are.
        StoredTimeUpgrade again(stepVersion, "test");
        QVERIFY(again.run());
        QCOMPARE(again.converted(), 0);
        QVERIFY(UpdaterFixture::exec({QStringLiteral("DELETE FROM migration WHERE version = '%1'").arg(stepVersion)}));
        StoredTimeUpgrade unrecorded(stepVersion, "test");
        QVERIFY(unrecorded.run());
        QCOMPARE(unrecorded.converted(), 0);
        QCOMPARE(unrecorded.unreadable(), 1);
        QCOMPARE(issueDates(db), converted);
        QVERIFY(UpdaterFixture::versions(db).contains(stepVersion));
    }

    // MariaDB held the till's local time in DATETIME and moments in
    // TIMESTAMP: both become UTC DATETIME values.
    void mysqlLocalValues()
    {
        REQUIRE_MYSQL();
        ZoneGuard zone("Europe/Podgorica");
        DbFixture db(DbFixture::Mysql);
        QVERIFY(db.isValid());
        QVERIFY(UpdaterFixture::setVersions({"20221214223000"}));
        QVERIFY(UpdaterFixture::exec({
            "ALTER TABLE access MODIFY access_time TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP",
            "SET foreign_key_checks = 0",
            "INSERT INTO document (id, issue_date, due_date) VALUES"
            " (1, '2026-12-15 12:51:32', NULL), (2, '2026-07-01 14:03:11', '2026-10-25 02:30:00'),"
            " (3, '2026-10-25 03:30:00', '2026-03-29 03:30:00'), (4, '2026-03-29 01:30:00', '2027-01-01 00:00:00'),"
            // "Never": far beyond the changes looked for, in winter time.
            " (5, '2026-12-15 12:00:00', '9999-12-31 23:00:00')",
            // The older program wrote TIMESTAMPs in a session of the till's zone.
            "SET time_zone = '+01:00'",
            "INSERT INTO access (id, access_time) VALUES (1, '2026-12-15 12:00:00')",
            "SET time_zone = '+00:00'",
            "SET foreign_key_checks = 1"}));
        const QStringList converted{"1\t2026-12-15 11:51:32\tNULL", "2\t2026-07-01 12:03:11\t2026-10-25 00:30:00",
                                    "3\t2026-10-25 02:30:00\t2026-03-29 01:30:00",
                                    "4\t2026-03-29 00:30:00\t2026-12-31 23:00:00",
                                    "5\t2026-12-15 11:00:00\t9999-12-31 22:00:00"};
        {
            Updater updater;
            QCOMPARE(updater.dbVersion(), QString(Updater::latestDbVersion));
        }
        QCOMPARE(issueDates(db), converted);
        QCOMPARE(db.clientRows("SELECT access_time FROM access"), QStringList{"2026-12-15 11:00:00"});
        QCOMPARE(db.clientRows("SELECT DATA_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                               "AND TABLE_NAME = 'access' AND COLUMN_NAME = 'access_time'"),
                 QStringList{"datetime"});
        QVERIFY(UpdaterFixture::versions(db).contains(stepVersion));

        // Recorded in the same transaction: the values never move twice.
        StoredTimeUpgrade again(stepVersion, "test");
        QVERIFY(again.run());
        QCOMPARE(again.converted(), 0);
        { Updater updater; }
        QCOMPARE(issueDates(db), converted);
    }

    // The step that turns the older TIMESTAMP columns into UTC DATETIME is
    // cut half way: a second session holds a read on one of its tables, so
    // that the step's ALTER of it waits, and ends the waiting connection, on
    // a server whose own zone is not UTC. The step stops there, unrecorded,
    // and nothing after the cut runs in a session of the server's zone. At
    // the next start it converts exactly the rest: each column once, in UTC,
    // and every value keeps its moment.
    void mysqlStepCutByAKilledConnection_data()
    {
        QTest::addColumn<QString>("held");
        // The step's tables in the order it alters them.
        for (const char *table : {"access", "file", "user", "payment"})
            QTest::newRow(table) << QString::fromLatin1(table);
    }
    void mysqlStepCutByAKilledConnection()
    {
        QFETCH(QString, held);
        REQUIRE_MYSQL();
        OwnServer *server = zonedServer();
        QVERIFY2(server, "own MariaDB server did not start");
        ServerOverride useOwn(server->port());
        DbFixture db(DbFixture::Mysql);
        QVERIFY(db.isValid());
        QVERIFY(UpdaterFixture::setVersions({stepVersion}));
        // The previous release's columns, written in UTC sessions: each
        // literal is the value's moment in UTC.
        QVERIFY(UpdaterFixture::exec({
            "ALTER TABLE access MODIFY access_time TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP",
            "ALTER TABLE file MODIFY modified TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP",
            "ALTER TABLE user MODIFY created_at TIMESTAMP NULL DEFAULT NULL,"
            " MODIFY updated_at TIMESTAMP NULL DEFAULT NULL, MODIFY email_verified_at TIMESTAMP NULL DEFAULT NULL",
            "ALTER TABLE payment MODIFY due_date TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP",
            "SET foreign_key_checks = 0",
            "INSERT INTO access (id, access_time) VALUES (1, '2026-12-15 11:00:00'), (2, '2026-07-01 10:00:00')",
            "INSERT INTO file (id, name, path, modified) VALUES (1, 'a', 'a', '2026-12-15 11:25:49'),"
            " (2, 'b', 'b', '2026-07-01 12:03:11')",
            "INSERT INTO user (id, username, password_hash, created_at, updated_at) VALUES"
            " (901, 'prvi', 'x', '2026-01-10 08:00:00', '2026-07-01 09:30:00')",
            "INSERT INTO payment (id, document_id, payment_type_id, type, price, due_date) VALUES"
            " (1, 1, 1, 1, 10, '2026-10-25 01:30:00')",
            "SET foreign_key_checks = 1"}));
        const QStringList moments{"1\t2026-12-15 11:00:00", "2\t2026-07-01 10:00:00", "1\t2026-12-15 11:25:49",
                                  "2\t2026-07-01 12:03:11", "901\t2026-01-10 08:00:00\t2026-07-01 09:30:00\tNULL",
                                  "1\t2026-10-25 01:30:00"};
        const QString values = QStringLiteral(
            "SELECT id, access_time FROM access ORDER BY id;"
            " SELECT id, modified FROM file ORDER BY id;"
            " SELECT id, created_at, updated_at, email_verified_at FROM user WHERE id = 901;"
            " SELECT id, due_date FROM payment ORDER BY id;");
        const QString types = QStringLiteral(
            "SELECT CONCAT(TABLE_NAME, '.', COLUMN_NAME, ' ', DATA_TYPE) FROM information_schema.COLUMNS"
            " WHERE TABLE_SCHEMA = DATABASE() AND (TABLE_NAME, COLUMN_NAME) IN (('access', 'access_time'),"
            " ('file', 'modified'), ('user', 'created_at'), ('user', 'updated_at'), ('user', 'email_verified_at'),"
            " ('payment', 'due_date')) ORDER BY TABLE_NAME, COLUMN_NAME");
        // Converted before the cut: the tables altered before the held one.
        const QStringList order{"access", "file", "user", "payment"};
        auto typesAfterCut = [&] {
            QStringList expected;
            for (const char *column : {"access.access_time", "file.modified", "payment.due_date", "user.created_at",
                                       "user.email_verified_at", "user.updated_at"}) {
                const QString name = QString::fromLatin1(column);
                const bool before = order.indexOf(name.section('.', 0, 0)) < order.indexOf(held);
                expected << name + (before ? " datetime" : " timestamp");
            }
            return expected;
        };
        // The outside client reads in the server's zone; UTC is set for it.
        const QString utc = QStringLiteral("SET time_zone = '+00:00'; ");

        qint64 cut = 0;
        bool ended = false;
        // The upgrade starts only once the read holds the table: on a slow
        // machine it would otherwise alter the table before the read came.
        QSemaphore reading;
        bool holding = false;
        QThread *second = QThread::create([&] {
            SecondSession session(db.name());
            holding = session.exec("START TRANSACTION") && session.exec("SELECT COUNT(*) FROM `" + held + "`");
            reading.release();
            if (!holding)
                return;
            cut = session.waitForStatement("ALTER TABLE IF EXISTS `" + held + "`%", "Waiting for table metadata lock");
            ended = cut != 0 && session.killConnection(cut);
            session.exec("COMMIT");
        });
        second->start();
        // Joined however the test ends: the thread uses this frame.
        const auto join = qScopeGuard([second] {
            second->wait(60000);
            delete second;
        });
        QVERIFY(reading.tryAcquire(1, 60000));
        QVERIFY(holding);
        {
            LogCapture log;
            log.setQuiet(true);
            Updater updater;
            QCOMPARE(updater.dbVersion(), QString(stepVersion));
            QVERIFY(log.contains(QtCriticalMsg, "Korak azuriranja baze nije uspio"));
        }
        QVERIFY(second->wait(60000));
        QVERIFY(ended);
        QCOMPARE(db.clientRows(types), typesAfterCut());
        QCOMPARE(db.clientRows(utc + values), moments);
        QVERIFY(!UpdaterFixture::versions(db).contains(Updater::latestDbVersion));

        // The next start.
        DbFixture::dropConnections();
        {
            Updater updater;
            QCOMPARE(updater.dbVersion(), QString(Updater::latestDbVersion));
        }
        QCOMPARE(db.clientRows(types), (QStringList{"access.access_time datetime", "file.modified datetime",
                                                    "payment.due_date datetime", "user.created_at datetime",
                                                    "user.email_verified_at datetime", "user.updated_at datetime"}));
        // DATETIME values read the same in any zone.
        QCOMPARE(db.clientRows(values), moments);
        QVERIFY(UpdaterFixture::versions(db).contains(Updater::latestDbVersion));
    }

    void cleanupTestCase() { m_zoned.reset(); }

    // The offsets of the local zone as the MariaDB conversion sees them.
    void offsetChangesOfTheYear()
    {
        ZoneGuard zone("Europe/Podgorica");
        const QList<StoredTimeUpgrade::Change> changes = StoredTimeUpgrade::offsetChanges(
            QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC), QDateTime(QDate(2026, 12, 31), QTime(0, 0), Qt::UTC));
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.at(0).wall, QDateTime(QDate(2026, 3, 29), QTime(2, 0), Qt::UTC));
        QCOMPARE(changes.at(0).before, 3600);
        QCOMPARE(changes.at(0).after, 7200);
        QCOMPARE(changes.at(1).wall, QDateTime(QDate(2026, 10, 25), QTime(3, 0), Qt::UTC));
        QCOMPARE(changes.at(1).before, 7200);
        QCOMPARE(changes.at(1).after, 3600);
        ZoneGuard utc("UTC");
        QVERIFY(StoredTimeUpgrade::offsetChanges(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC),
                                                 QDateTime(QDate(2026, 12, 31), QTime(0, 0), Qt::UTC))
                    .isEmpty());
    }

private:
    // A MariaDB server whose own zone is UTC+2, started once for the rows
    // that need it; null when it does not start.
    OwnServer *zonedServer()
    {
        if (!m_zoned) {
            m_zoned.reset(new OwnServer(m_zonedFolder.path(), {QStringLiteral("--default-time-zone=+02:00")}));
            if (!m_zoned->start())
                m_zoned.reset();
        }
        return m_zoned.data();
    }

    QTemporaryDir m_zonedFolder;
    QScopedPointer<OwnServer> m_zoned;
};

QTEST_MAIN(TestStoredTimeUpgrade)
#include "tst_storedtimeupgrade.moc"
