// Time tariffs as a table of cases: lines per started interval, the item
// by time window and weekday, the due date, penalties, and the refusals
// that keep charging from running without end.
#include "Document.h"
#include "DocumentFixture.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "FixedClock.h"
#include "Item.h"
#include "LogCapture.h"
#include "Tariff.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Thursday 2026-01-15.
const QDate thursday(2026, 1, 15);

// The charged lines in the order they were added, each as item id, "x" and quantity: item 2 with
// quantity 1 becomes "2x1". Comparing such lists checks the order as well as the content.
QStringList chargedItems(Document &document)
{
    QStringList items;
    // The cast is unchecked, so it relies on the rows of this model being DocumentItem records.
    for (Record *row : document.documentItemModel()->rows) {
        auto *line = static_cast<DocumentItem *>(row);
        items << QStringLiteral("%1x%2").arg(line->value(QStringLiteral("item_id")).toInt()).arg(line->quantity());
    }
    return items;
}
} // namespace

// The charging table runs on both engines, while the refusals and the diagnostic run need SQLite
// only. Each test opens its own database and fixes the clock before it charges, because the number
// of lines depends on the time between receipt and now.
class TestTariff : public QObject
{
    Q_OBJECT

private slots:
    void charging_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<bool>("penalty");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QDateTime>("received");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QDateTime>("due");
        const auto at = [](const QDate &date, int h, int m = 0, int s = 0) { return QDateTime(date, QTime(h, m, s)); };
        // Item 2 is the fallback for any time, and item 1 replaces it from 07:00 to 20:00. The
        // order matters: the plain rule comes first and has index 0.
        const QStringList dayRule{"2", "1-07:00:00-20:00:00"};
        for (int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const QByteArray name = engine == DbFixture::Sqlite ? "sqlite " : "mysql ";
            // Intervals start at 6:00, 7:00 and 8:00. The first lies before the window and takes
            // item 2, the other two take item 1, and the started third one is paid until 9:00.
            QTest::newRow(name + "night then day") << engine << dayRule << false << 0 << at(thursday, 6)
                                                   << at(thursday, 8, 30) << QStringList{"2x1", "1x1", "1x1"}
                                                   << at(thursday, 9);
            // With an offset of 900 seconds charging begins at 10:15. At 10:10 nothing is charged,
            // but the due date already moves to that moment.
            QTest::newRow(name + "offset not yet reached") << engine << dayRule << false << 900 << at(thursday, 10)
                                                           << at(thursday, 10, 10) << QStringList() << at(thursday, 10, 15);
            // Thirty seconds into the hour a full line is charged, since a started interval counts
            // whole.
            QTest::newRow(name + "first interval started") << engine << dayRule << false << 0 << at(thursday, 10)
                                                           << at(thursday, 10, 0, 30) << QStringList{"1x1"}
                                                           << at(thursday, 11);
            // Twenty-two hours pass, yet a penalty adds a single line and leaves the due date
            // alone. The null date in the last column is therefore not compared.
            QTest::newRow(name + "penalty once") << engine << QStringList{"3", "1-07:00-20:00"} << true << 0
                                                 << at(thursday, 1) << at(thursday, 23) << QStringList{"3x1"}
                                                 << QDateTime();
            // A window whose start is later than its end matches no time, so 22:00 and 23:00 both
            // fall back to item 2.
            QTest::newRow(name + "window across midnight never applies")
                << engine << QStringList{"2", "1-20:00:00-07:00:00"} << false << 0 << at(thursday, 22)
                << at(thursday, 23, 30) << QStringList{"2x1", "2x1"} << at(thursday.addDays(1), 0);
            // Two days after Thursday is a Saturday. At 10:00 the hours of the window would fit,
            // so only the day part of the rule can turn item 1 down.
            QTest::newRow(name + "weekdays only") << engine << QStringList{"2", "1-07:00:00-20:00:00-31"} << false << 0
                                                  << at(thursday.addDays(2), 10) << at(thursday.addDays(2), 10, 30)
                                                  << QStringList{"2x1"} << at(thursday.addDays(2), 11);
            // The interval starting at 19:00 is inside the window, the one starting at exactly
            // 20:00 is already outside and takes item 2.
            QTest::newRow(name + "window end exclusive") << engine << dayRule << false << 0 << at(thursday, 19)
                                                         << at(thursday, 20, 30) << QStringList{"1x1", "2x1"}
                                                         << at(thursday, 21);
            // A rule with a start but no end still counts as an item in itemCount(), but it is not
            // chosen even at 10:00.
            QTest::newRow(name + "two parts add no window") << engine << QStringList{"2", "1-07:00:00"} << false << 0
                                                            << at(thursday, 10) << at(thursday, 10, 30)
                                                            << QStringList{"2x1"} << at(thursday, 11);
        }
    }
    void charging()
    {
        QFETCH(int, engine);
        QFETCH(QStringList, rules);
        QFETCH(bool, penalty);
        QFETCH(int, offset);
        QFETCH(QDateTime, received);
        QFETCH(QDateTime, now);
        QFETCH(QStringList, lines);
        QFETCH(QDateTime, due);
        if (engine == DbFixture::Mysql)
            REQUIRE_MYSQL();
        DocumentFixture db{DbFixture::Engine(engine)};
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        FixedClock clock(now);
        Tariff tariff;
        for (const QString &rule : rules)
            tariff.setItemId(rule);
        tariff.setPenalty(penalty);
        tariff.setOffset(offset);
        // Every rule must have been accepted, otherwise a case could pass on the fallback item
        // alone.
        QCOMPARE(tariff.itemCount(), rules.size());
        Document document;
        document.setReceiptDate(received);
        const QDateTime dueBefore = document.dueDate();
        QVERIFY(tariff.appendItemsTo(&document));
        QCOMPARE(chargedItems(document), lines);
        // A penalty must keep the due date the document had before charging, whatever that was.
        QCOMPARE(document.dueDate(), penalty ? dueBefore : due);
    }

    void refusals()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        FixedClock clock(QDateTime(thursday, QTime(12, 0)));
        LogCapture log;
        Tariff tariff;
        tariff.setObjectName(QStringLiteral("/tarifa-auto"));
        Document document;
        // Two hours lie between receipt and the clock, so the refusals below cannot come from
        // having nothing to charge yet.
        document.setReceiptDate(QDateTime(thursday, QTime(10, 0)));
        QVERIFY(!tariff.appendItemsTo(&document));
        QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("Nijesu dodati artikli")));

        // An unknown item is reported when the rule is set and leaves the tariff empty.
        tariff.setItemId(QStringLiteral("999"));
        QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("Nije pronadjena artikal ")));
        QCOMPARE(tariff.itemCount(), 0);

        tariff.setItemId(QStringLiteral("2"));
        QSignalSpy intervalChanged(&tariff, &Tariff::intervalChanged);
        // The interval is 3600 by default, so setting it again emits nothing.
        tariff.setInterval(3600);
        QCOMPARE(intervalChanged.size(), 0);
        // The setter takes both values and emits a change for each, hence the count of 2 below.
        // The refusal comes only when charging, where a step of zero or less would never get past
        // the present time.
        for (int interval : {0, -60}) {
            tariff.setInterval(interval);
            QVERIFY(!tariff.appendItemsTo(&document));
        }
        QCOMPARE(intervalChanged.size(), 2);
        QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("Interval tarife mora biti veci od nule")));
        // With a valid interval again, the missing receipt date is the only reason left to refuse.
        tariff.setInterval(3600);
        Document undated;
        undated.setReceiptDate(QDateTime());
        QVERIFY(!tariff.appendItemsTo(&undated));
        // The refused attempts must not leave some lines behind either.
        QVERIFY(chargedItems(document).isEmpty());
        QVERIFY(chargedItems(undated).isEmpty());
    }

    void diagnosticRun()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        FixedClock clock(QDateTime(thursday, QTime(6, 58)));
        Tariff tariff;
        tariff.setItemId(QStringLiteral("2"));
        tariff.setItemId(QStringLiteral("1-07:00:00-20:00:00"));
        LogCapture log;
        // Three minutes as a fraction of a day (1440 minutes), for which three log entries are
        // expected.
        tariff.testDays(3.0 / 1440);
        QCOMPARE(log.count(QStringLiteral("Testiranje tarife ")), 3);
        // The start of the window is inclusive: 7:00 gives the second rule, one minute earlier the
        // first. The index follows the order of the setItemId() calls.
        QCOMPARE(tariff.itemIndex(QDateTime(thursday, QTime(7, 0))), 1);
        QCOMPARE(tariff.itemIndex(QDateTime(thursday, QTime(6, 59))), 0);
    }
};

QTEST_MAIN(TestTariff)
#include "tst_tariff.moc"
