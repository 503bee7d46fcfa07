// "Početak dana" made again the same day ("Ispravka depozita") on a till
// whose fiscalizer is a Datecs fiscal printer. The day's period keeps one
// deposit, which the new one replaces, while the device adds up every
// cash-in it is given: the device gets only the difference to what it
// registered for the period, in when larger, out when smaller, nothing
// when equal. A correction whose answer is lost is decided from the
// device's cash totals, at once or by a later settlement, and one that
// counted leaves no failure behind. The core and the program's FP700
// driver on both engines; the device is the imitated one.
#include "DatecsRig.h"
#include "DocumentFixture.h"
#include "FixedClock.h"
#include "FailedJobs.h"
#include "LogCapture.h"
#include "PosCore.h"
#include "TempWorkDir.h"
#include "TimeSource.h"

#include <memory>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// The period's documents as the shipped scenarios have them: both
// registered by the fiscalizer.
const char *const periodTypes = R"(
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (9, 'DEPOZIT', 'deposit', NULL, 0, 0, 0, 0, 0, 9, 0, 1, 0);
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (10, 'ISPLATA PROMETA', 'withdraw', NULL, 0, 0, 0, 0, 0, 10, 0, 2, 0)
)";

// The program's clock runs while the device is worked, so that the driver
// gives a silent device up as it would in a few seconds.
void withRunningClock(const std::function<void()> &work)
{
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [] { TimeSource::advance(1000); });
    clock.start(20);
    work();
}

QString hundredths(double amount)
{
    return QString::number(qRound64(amount * 100));
}

} // namespace

class TestDepositCorrection : public QObject
{
    Q_OBJECT

    // What the job windows would show: jobs that finished failed.
    std::unique_ptr<FailedJobs> m_failedJobs;

    QStringList failedJobs() const { return m_failedJobs->all(); }

    // The deposit documents: status, number, stamped with their own id,
    // amount.
    static QStringList deposits(DocumentFixture &db)
    {
        return db.cli("SELECT d.status, COALESCE(d.number, 0), COALESCE(d.fiscal_id, 0) = d.id, "
                      + db.master().whole("f.amount * 100")
                      + " FROM document d JOIN fiscal f ON f.id = d.id WHERE d.type_id = 9 ORDER BY d.id");
    }

    // The deposit of the day's period (the fixture's own period is an
    // earlier day's), in hundredths.
    static QString periodDeposit(DocumentFixture &db)
    {
        return db.cli("SELECT " + db.master().whole("deposit * 100") + " FROM fiscal_closure WHERE id > 1").join(',');
    }

private slots:
    void initTestCase()
    {
        // The job centre as the program's start makes it; its windows stay
        // shut here, the failures they would show are kept instead.
        TempWorkDir dir;
        m_failedJobs.reset(new FailedJobs);
    }

    void init() { m_failedJobs->clear(); }

    // 50 in the morning, then corrected: the device ends with the
    // corrected deposit as its cash in less its cash out, while the period
    // and the two numbered deposit documents read as before.
    void correctionMovesTheDifference_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<double>("corrected");
        QTest::addColumn<qint64>("cashIn");
        QTest::addColumn<qint64>("cashOut");
        QTest::addColumn<QList<QByteArray>>("sent");
        for (int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const QString name = engine == DbFixture::Sqlite ? "sqlite" : "mysql";
            // The cash totals are read first, then the difference moves.
            QTest::newRow(qPrintable(name + ": up")) << engine << 60.0 << qint64(6000) << qint64(0)
                                                     << QList<QByteArray>{"", "10.00"};
            QTest::newRow(qPrintable(name + ": down")) << engine << 40.0 << qint64(5000) << qint64(1000)
                                                       << QList<QByteArray>{"", "-10.00"};
            QTest::newRow(qPrintable(name + ": same")) << engine << 50.0 << qint64(5000) << qint64(0)
                                                       << QList<QByteArray>{};
        }
    }

    void correctionMovesTheDifference()
    {
        QFETCH(double, corrected);
        QFETCH(qint64, cashIn);
        QFETCH(qint64, cashOut);
        QFETCH(QList<QByteArray>, sent);
        DOCUMENT_FIXTURE(db);
        QVERIFY2(db.exec(QString::fromUtf8(periodTypes)), qPrintable(db.error()));
        FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        DatecsRig rig("FP700");
        QVERIFY(rig.fp);
        PosCore core;

        QVERIFY2(core.startFiscalPeriod(50), qPrintable(core.lastError()));
        QCOMPARE(rig.device.cashIn, qint64(5000));
        const int asked = rig.device.requestsOf('F').size();
        clock.advance(60000);
        QVERIFY2(core.startFiscalPeriod(corrected), qPrintable(core.lastError()));
        QList<QByteArray> correction;
        for (const DatecsImitator::Request &request : rig.device.requestsOf('F').mid(asked))
            correction << request.data;
        QCOMPARE(correction, sent);
        QCOMPARE(rig.device.cashIn, cashIn);
        QCOMPARE(rig.device.cashOut, cashOut);
        QCOMPARE(core.periodNotice(), QString());
        QCOMPARE(periodDeposit(db), hundredths(corrected));
        QCOMPARE(deposits(db), (QStringList{"ok|1|1|5000", "ok|2|1|" + hundredths(corrected)}));
        QCOMPARE(db.cli("SELECT COUNT(*) FROM fiscal_pending"), QStringList{"0"});
        QCOMPARE(failedJobs(), QStringList());
    }

    // The correction's answer is lost on the line. Asked again at once,
    // the device tells from its cash totals that it moved the difference:
    // the correction counts and nothing said it failed. When the device
    // stays silent, the correction waits, and the next settlement decides
    // it from the totals in the direction that was sent: recorded when the
    // device moved the difference, set aside when it moved nothing.
    void lostAnswerDecidedFromTheDevice_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<double>("corrected");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<bool>("silentAfter");
        QTest::addColumn<qint64>("cashIn");
        QTest::addColumn<qint64>("cashOut");
        for (int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const QString name = engine == DbFixture::Sqlite ? "sqlite" : "mysql";
            QTest::newRow(qPrintable(name + ": up, asked at once"))
                << engine << 60.0 << true << false << qint64(6000) << qint64(0);
            QTest::newRow(qPrintable(name + ": down, asked at once"))
                << engine << 40.0 << true << false << qint64(5000) << qint64(1000);
            QTest::newRow(qPrintable(name + ": down, settled later"))
                << engine << 40.0 << true << true << qint64(5000) << qint64(1000);
            QTest::newRow(qPrintable(name + ": down, never reached the device"))
                << engine << 40.0 << false << true << qint64(5000) << qint64(0);
        }
    }

    void lostAnswerDecidedFromTheDevice()
    {
        QFETCH(double, corrected);
        QFETCH(bool, moved);
        QFETCH(bool, silentAfter);
        QFETCH(qint64, cashIn);
        QFETCH(qint64, cashOut);
        DOCUMENT_FIXTURE(db);
        QVERIFY2(db.exec(QString::fromUtf8(periodTypes)), qPrintable(db.error()));
        FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        DatecsRig rig("FP700");
        QVERIFY(rig.fp);
        PosCore core;
        QVERIFY2(core.startFiscalPeriod(50), qPrintable(core.lastError()));

        rig.device.script('F', DatecsImitator::CarryOut); // the cash totals before
        rig.device.script('F', moved ? DatecsImitator::LostReply : DatecsImitator::Silence);
        if (silentAfter) {
            for (int i = 0; i < 20; ++i)
                rig.device.script('F', DatecsImitator::Silence);
        }
        LogCapture log;
        bool done = false;
        withRunningClock([&] { done = core.startFiscalPeriod(corrected); });
        QCOMPARE(done, !silentAfter);
        if (!silentAfter) {
            QCOMPARE(core.periodNotice(), QString::fromUtf8("Depozit je registrovan nakon provjere uređaja"));
            // The device's lost answer was noted, not reported as a failure.
            QVERIFY2(!log.contains(QtCriticalMsg, QString()), qPrintable(log.dump()));
            QCOMPARE(failedJobs(), QStringList());
        } else {
            QVERIFY2(core.lastError().contains(QString::fromUtf8("čeka provjeru")), qPrintable(core.lastError()));
            QCOMPARE(db.cli("SELECT COUNT(*) FROM fiscal_pending"), QStringList{"1"});
            QCOMPARE(periodDeposit(db), hundredths(50));
            rig.device.clearScript();
            bool settled = false;
            withRunningClock([&] { settled = core.settlePending(); });
            QVERIFY2(settled, qPrintable(core.lastError()));
        }
        QCOMPARE(rig.device.cashIn, cashIn);
        QCOMPARE(rig.device.cashOut, cashOut);
        QCOMPARE(db.cli("SELECT COUNT(*) FROM fiscal_pending"), QStringList{"0"});
        if (moved) {
            QCOMPARE(periodDeposit(db), hundredths(corrected));
            QCOMPARE(deposits(db), (QStringList{"ok|1|1|5000", "ok|2|1|" + hundredths(corrected)}));
            return;
        }
        QCOMPARE(periodDeposit(db), hundredths(50));
        QCOMPARE(deposits(db), (QStringList{"ok|1|1|5000", "deleted|0|0|" + hundredths(corrected)}));
        QVERIFY2(core.lastError().contains(QString::fromUtf8("Uređaj nije izvršio uplatu/isplatu")),
                 qPrintable(core.lastError()));
    }
};

QTEST_MAIN(TestDepositCorrection)
#include "tst_depositcorrection.moc"
