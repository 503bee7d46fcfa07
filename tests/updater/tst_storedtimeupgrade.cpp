// The schema step that brings the date-times of an older database to UTC in
// their one stored form: every older SQLite form, MariaDB's local DATETIME
// values and TIMESTAMP columns, each keeping its moment; run again, it
// changes nothing.
#include "LogCapture.h"
#include "StoredTimeUpgrade.h"
#include "Updater.h"
#include "UpdaterFixture.h"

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
};

QTEST_MAIN(TestStoredTimeUpgrade)
#include "tst_storedtimeupgrade.moc"
