// The one stored form of date-times: the texts it writes, every older form
// it reads back, the fields MariaDB holds, and the checks of outside rows
// agreeing with what the store can read.
#include "ColumnKinds.h"
#include "StoredTime.h"

#include <QJsonValue>
#include <QTimeZone>
#include <QtTest>

#include <ctime>

namespace {

// 2026-10-25 01:00 UTC: Montenegro's clocks go back from 03:00 to 02:00.
QDateTime utc(int month, int day, int hour, int minute, int second = 0)
{
    // The date-time is already in UTC, so the moments built here do not depend on the zone the
    // tests run in.
    return QDateTime(QDate(2026, month, day), QTime(hour, minute, second), Qt::UTC);
}

// Switches the zone of the whole process. tzset() has to follow the change of TZ, because the C
// library's local-time functions need not read the variable again by themselves.
void setZone(const char *zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

// Expected values in these tests are written out by hand for Podgorica: one hour ahead of UTC in
// winter, two in summer. Another zone would break them even if the store were right.
class TestStoredTime : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the first data function, so the local date-times built in the rows already use
    // this zone.
    void initTestCase() { setZone("Europe/Podgorica"); }
    void cleanupTestCase() { setZone("UTC"); }

    void textIsUtcToTheSecond_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("text");
        // The 781 ms are dropped, not rounded: rounding would give second 33. 12:51 at +01:00 is
        // 11:51 UTC.
        QTest::newRow("winter local") << QDateTime(QDate(2026, 12, 15), QTime(12, 51, 32, 781)) << "2026-12-15T11:51:32Z";
        // Half past midnight at +02:00 falls on the evening before, so day and month change too.
        QTest::newRow("summer local") << QDateTime(QDate(2026, 7, 1), QTime(0, 30)) << "2026-06-30T22:30:00Z";
        // This row and the next show the same local clock reading, 02:30, for moments an hour
        // apart. toLocalTime() keeps which pass is meant, and the text must not lose it.
        QTest::newRow("first 02:30 of the autumn change") << utc(10, 25, 0, 30).toLocalTime() << "2026-10-25T00:30:00Z";
        QTest::newRow("second 02:30 of the autumn change") << utc(10, 25, 1, 30).toLocalTime() << "2026-10-25T01:30:00Z";
        // The offset is taken away to reach UTC: 03:04:05 minus (-5 h) is 08:04:05.
        QTest::newRow("offset") << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC, -5 * 3600)
                                << "2026-01-02T08:04:05Z";
        // Tokyo is nine hours ahead, so 03:04:05 becomes 18:04:05 of the previous day.
        QTest::newRow("other zone") << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone("Asia/Tokyo"))
                                    << "2026-01-01T18:04:05Z";
    }
    void textIsUtcToTheSecond()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, text);
        QCOMPARE(StoredTime::text(value), text);
        QCOMPARE(StoredTime::bound(QStringLiteral("QSQLITE"), value).toString(), text);
        QVERIFY(StoredTime::isStoredText(text));
        // MariaDB gets the UTC fields, whole seconds, as the driver binds them.
        const QDateTime fields = StoredTime::bound(QStringLiteral("QMYSQL"), value).toDateTime();
        QCOMPARE(fields.timeSpec(), Qt::UTC);
        // The first 19 characters are the text without its "Z"; the zero milliseconds show that
        // the fraction is cut before binding.
        QCOMPARE(fields.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")), text.left(19) + QStringLiteral(".000"));
        // Read back as local time of the same second.
        const QDateTime back = StoredTime::parse(text);
        QCOMPARE(back.timeSpec(), Qt::LocalTime);
        // Whole seconds are compared, because the first row's milliseconds do not survive the
        // writing.
        QCOMPARE(back.toSecsSinceEpoch(), value.toSecsSinceEpoch());
    }

    void invalidBindsNull()
    {
        for (const char *driver : {"QSQLITE", "QMYSQL"}) {
            const QVariant bound = StoredTime::bound(QString::fromLatin1(driver), QDateTime());
            QVERIFY(bound.isNull());
        }
        // The hour a spring change skips is no local time.
        QVERIFY(StoredTime::bound(QStringLiteral("QSQLITE"), QDateTime(QDate(2026, 3, 29), QTime(2, 30))).isNull());
    }

    // Texts that carry neither "Z" nor an offset are local time, so 12:25:49 in December and
    // 11:25:49Z are the same moment.
    void readsEveryForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("moment");
        const QDateTime winter = utc(12, 15, 11, 25, 49);
        QTest::newRow("one form") << "2026-12-15T11:25:49Z" << winter;
        QTest::newRow("offset") << "2026-12-15T12:25:49+01:00" << winter;
        QTest::newRow("offset without colon") << "2026-12-15T12:25:49+0100" << winter;
        QTest::newRow("hour offset") << "2026-12-15T12:25:49+01" << winter;
        QTest::newRow("Z with ms") << "2026-12-15T11:25:49.781Z" << winter.addMSecs(781);
        QTest::newRow("local with ms") << "2026-12-15T12:25:49.781" << winter.addMSecs(781);
        QTest::newRow("local") << "2026-12-15T12:25:49" << winter;
        QTest::newRow("blank separator") << "2026-12-15 12:25:49" << winter;
        // The digits are a decimal fraction: ".5" means 500 ms, not 5.
        QTest::newRow("blank with ms") << "2026-12-15 12:25:49.5" << winter.addMSecs(500);
        // Digits past the third are cut: rounding .7819999 would give 782.
        QTest::newRow("long fraction") << "2026-12-15T11:25:49.7819999Z" << winter.addMSecs(781);
        QTest::newRow("no seconds") << "2026-12-15T12:25" << utc(12, 15, 11, 25);
        // A bare date is local midnight, which in winter is 23:00 UTC of the day before.
        QTest::newRow("date only") << "2026-12-15" << utc(12, 14, 23, 0);
        QTest::newRow("surrounding blanks") << " 2026-12-15T11:25:49Z " << winter;
        QTest::newRow("repeated hour reads as its first pass") << "2026-10-25T02:30:00" << utc(10, 25, 0, 30);
        // With an offset the repeated 02:30 is no longer ambiguous: +02:00 is the first pass,
        // +01:00 in the next row the second, one hour later.
        QTest::newRow("summer offset") << "2026-10-25T02:30:00+02:00" << utc(10, 25, 0, 30);
        QTest::newRow("winter offset") << "2026-10-25T02:30:00+01:00" << utc(10, 25, 1, 30);
    }
    void readsEveryForm()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, moment);
        const QDateTime value = StoredTime::parse(text);
        QVERIFY2(value.isValid(), qPrintable(text));
        QCOMPARE(value.timeSpec(), Qt::LocalTime);
        // Reading keeps milliseconds although writing drops them, hence the finer comparison here.
        QCOMPARE(value.toMSecsSinceEpoch(), moment.toMSecsSinceEpoch());
        QCOMPARE(StoredTime::read(QStringLiteral("QSQLITE"), text), value);
        // What a pulled row may carry is exactly what the store reads.
        QVERIFY(ColumnKinds::valueProblem(QStringLiteral("issue_date"), ColumnKinds::DateTime, text).isEmpty());
    }

    // Each text breaks a single thing: a field out of range, an offset of 25 hours or 60 minutes,
    // a part begun but left empty, a foreign layout, or the local hour skipped on 29 March.
    void refusesWhatIsNoDateTime_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {"2026-12-15T11:25:49Zjunk", "2026-13-15T11:25:49", "2026-12-32", "2026-12-15T24:00:00",
                                 "2026-12-15T11:61:00", "2026-12-15T11:25:49+25:00", "2026-12-15T11:25:49+01:60",
                                 "2026-12-15x11:25:49", "15.12.2026 11:25", "20261215T112549", "2026-12-15T11:25:49.Z",
                                 "2026-12-15T11:25:49+", "2026-12-15T", "2026-03-29T02:30:00", "tomorrow", "2026"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }
    void refusesWhatIsNoDateTime()
    {
        QFETCH(QString, text);
        QVERIFY(!StoredTime::parse(text).isValid());
        QVERIFY(!StoredTime::read(QStringLiteral("QSQLITE"), text).isValid());
        // An unreadable text must not pass for an absent value, or a damaged date would quietly
        // turn into no date.
        QVERIFY(!StoredTime::isNone(text));
        const QString problem = ColumnKinds::valueProblem(QStringLiteral("due_date"), ColumnKinds::DateTime, text);
        QVERIFY2(problem.contains(QStringLiteral("nije datum")), qPrintable(problem));
    }

    void noneIsNoValue()
    {
        // Blank texts and zero dates mean that there is no date; a row carrying one is accepted,
        // unlike the texts refused above.
        for (const char *text : {"", "  ", "0000-00-00 00:00:00", "0000-00-00"}) {
            QVERIFY(StoredTime::isNone(QString::fromLatin1(text)));
            QVERIFY(ColumnKinds::valueProblem(QStringLiteral("due_date"), ColumnKinds::DateTime,
                                              QString::fromLatin1(text)).isEmpty());
        }
        QVERIFY(!StoredTime::read(QStringLiteral("QSQLITE"), QVariant()).isValid());
        // A null can also arrive typed as a date-time, which has to read as no value just like the
        // untyped one.
        QVERIFY(!StoredTime::read(QStringLiteral("QMYSQL"), QVariant(QVariant::DateTime)).isValid());
    }

    void mariadbFieldsAreUtc()
    {
        // The driver makes the stored UTC fields a local date-time; for the
        // hour a spring change skips that is not even a valid one.
        const struct {
            // Date and time are the fields as stored; moment is the UTC instant they stand for.
            QDate date;
            QTime time;
            QDateTime moment;
        } cases[] = {{QDate(2026, 12, 15), QTime(11, 25, 49), utc(12, 15, 11, 25, 49)},
                     {QDate(2026, 3, 29), QTime(2, 30), utc(3, 29, 2, 30)},
                     {QDate(2026, 10, 25), QTime(0, 30), utc(10, 25, 0, 30)},
                     {QDate(2026, 10, 25), QTime(1, 30), utc(10, 25, 1, 30)}};
        for (const auto &c : cases) {
            // Taken as the local time it claims to be, the first row would be 10:25:49 UTC. read()
            // has to use the bare fields as UTC instead, which also rescues 02:30 on 29 March,
            // where this object is invalid.
            const QDateTime driver(c.date, c.time);
            const QDateTime value = StoredTime::read(QStringLiteral("QMYSQL"), QVariant(driver));
            QVERIFY(value.isValid());
            QCOMPARE(value.timeSpec(), Qt::LocalTime);
            QCOMPARE(value.toSecsSinceEpoch(), c.moment.toSecsSinceEpoch());
        }
    }
};

// No widget is used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestStoredTime)
#include "tst_storedtime.moc"
