// Fiscal periods through a day and over night: opened with a deposit,
// withdrawals, the X and Z reports, and what a document belongs to now.
#include "Baza.h"
#include "DocumentFixture.h"
#include "FiscalClosure.h"
#include "FiscalClosureModel.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "Object.h"
#include "PaymentsFixture.h"
#include "SecondSession.h"
#include "TestEnv.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

namespace {
const QDate today(2026, 1, 15);
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(today.addDays(day), QTime(hour, minute));
}
}

class TestFiscalPeriods : public QObject
{
    Q_OBJECT

private slots:
    void aDayAndTheNext_data() { DbFixture::addEngineRows(); }
    void aDayAndTheNext()
    {
        PAYMENTS_FIXTURE(db);
        QVERIFY(db.exec("INSERT INTO subject (id, name) VALUES (1, 'Prodavnica')"));
        FixedClock clock(at(0, 8));
        FiscalClosureModel *periods = FiscalClosureModel::instance();
        QCOMPARE(Object::findObject("/fp-closure-model"), periods);
        QCOMPARE(periods->rowCount(), 0);
        QVERIFY(!periods->current());
        QCOMPARE(periods->currentId(), 0);

        periods->startPeriod(100, at(0, 8));
        QCOMPARE(periods->rowCount(), 1);
        FiscalClosure *first = periods->newest();
        QVERIFY(first->id() > 0 && first->isOpen());
        QCOMPARE(periods->current(), first);
        QCOMPARE(periods->currentId(), first->id());
        QCOMPARE(db.cli("SELECT company_id, supplier_id, closure, " + db.whole("total * 100") + ", "
                        + db.whole("deposit * 100") + ", residual, closed_at FROM fiscal_closure"),
                 QStringList{"1|1|2026-01-15|0|10000|NULL|NULL"});

        // Opened again the same day: only the deposit changes.
        LogCapture log;
        periods->startPeriod(50, at(0, 9));
        QVERIFY(log.contains(QtWarningMsg, "Fiskalni period ranije otvoren, ažuriram postojeći zapis "));
        QCOMPARE(periods->rowCount(), 1);
        QCOMPARE(first->deposit(), 50.0);

        // Withdrawals add up and leave the period open.
        periods->stopPeriod(30, at(0, 12));
        periods->stopPeriod(30, at(0, 13));
        QCOMPARE(first->withdrawal(), 60.0);
        QVERIFY(first->isOpen());

        // The X report replaces the total and keeps it.
        periods->updateCurrent(700);
        QCOMPARE(periods->data(periods->index(0, 3)).toDouble(), 700.0);
        QVERIFY(!first->isModified());
        QCOMPARE(db.cli("SELECT " + db.whole("total * 100") + ", " + db.whole("withdrawal * 100")
                        + ", " + db.whole("deposit * 100") + " FROM fiscal_closure"),
                 QStringList{"70000|6000|5000"});

        // The Z report closes it now and the next period starts then.
        clock.set(at(0, 21));
        periods->closeCurrent(1500.5, 17);
        QCOMPARE(periods->rowCount(), 2);
        QCOMPARE(first->closure(), QStringLiteral("17"));
        QCOMPARE(first->closedAt(), at(0, 21));
        FiscalClosure *second = periods->newest();
        QVERIFY(second != first && second->isOpen());
        QCOMPARE(second->startedAt(), at(0, 21));
        QCOMPARE(periods->current(), second);

        // Columns, newest first; the description of a period.
        QCOMPARE(periods->data(periods->index(1, 0)).toInt(), first->id());
        QCOMPARE(periods->data(periods->index(1, 1)).toString(),
                 QStringLiteral("id: %1 (17)\n1500.50").arg(first->id()));
        QCOMPARE(periods->data(periods->index(1, 2)).toString(), QStringLiteral("17"));
        QCOMPARE(periods->data(periods->index(1, 5), Qt::EditRole).toDateTime(), at(0, 21));
        QCOMPARE(periods->headerData(1, Qt::Horizontal).toString(), QStringLiteral("opis"));
        QCOMPARE(periods->headerData(5, Qt::Horizontal).toString(), QStringLiteral("do"));
        QVERIFY(!(periods->flags(periods->index(0, 1)) & Qt::ItemIsEditable));

        // The period the report starts carries nothing but its start.
        QVERIFY(second->closure().isEmpty() && !second->contains("company_id"));

        // The next morning's deposit closes the evening's period and carries
        // its cash over: total + residual − withdrawal.
        // What the table holds counts, not what a till's memory shows.
        clock.set(at(1, 7));
        QVERIFY(db.exec(QString("UPDATE fiscal_closure SET total = 80, withdrawal = 5 WHERE id = %1").arg(second->id())));
        second->setTotal(1000);
        periods->startPeriod(20, at(1, 7));
        QCOMPARE(periods->rowCount(), 3);
        QCOMPARE(second->closedAt(), at(1, 7));
        FiscalClosure *third = periods->newest();
        QCOMPARE(third->residual(), 75.0);
        QCOMPARE(third->closure(), QStringLiteral("2026-01-16"));
        QCOMPARE(db.cli("SELECT closure, " + db.whole("total * 100") + ", " + db.whole("residual * 100")
                        + " FROM fiscal_closure ORDER BY id"),
                 (QStringList{"17|150050|NULL", "NULL|8000|NULL", "2026-01-16|0|7500"}));

        // Read again: newest first.
        PaymentsFixture::resetModels();
        periods = FiscalClosureModel::instance();
        QCOMPARE(periods->rowCount(), 3);
        QCOMPARE(periods->newest()->closure(), QStringLiteral("2026-01-16"));
        QCOMPARE(periods->at(2)->closure(), QStringLiteral("17"));
        QCOMPARE(periods->newest()->startedAt(), at(1, 7));
    }

    // Other tills change the same period meanwhile: a withdrawal adds to
    // what the table holds and the model then shows the table's figures. A
    // read that fails leaves the model stale; it reads the table again at
    // its next use, and no save writes an old figure back.
    void sharedWithOtherTills_data() { DbFixture::addEngineRows(); }
    void sharedWithOtherTills()
    {
        PAYMENTS_FIXTURE(db);
        QVERIFY(db.exec("INSERT INTO subject (id, name) VALUES (1, 'Prodavnica')"));
        FixedClock clock(at(0, 8));
        FiscalClosureModel *periods = FiscalClosureModel::instance();
        QVERIFY(periods->startPeriod(100, at(0, 8)));
        FiscalClosure *period = periods->newest();
        const QString other = QString("UPDATE fiscal_closure SET withdrawal = %2, total = %3 WHERE id = %1")
                                  .arg(period->id());
        const QString figures = "SELECT " + db.whole("deposit * 100") + ", " + db.whole("withdrawal * 100") + ", "
                                + db.whole("total * 100") + " FROM fiscal_closure";
        QVERIFY(db.exec(other.arg(40).arg(12.5)));
        QVERIFY(periods->stopPeriod(30, at(0, 12)));
        QCOMPARE(db.cli(figures), QStringList{"10000|7000|1250"});
        QCOMPARE(period->withdrawal(), 70.0);
        QCOMPARE(period->total(), 12.5);

        QVERIFY(db.execOne("ALTER TABLE fiscal_closure RENAME TO fiscal_closure_away"));
        QVERIFY(!periods->load());
        QVERIFY(periods->isStale());
        QVERIFY(db.execOne("ALTER TABLE fiscal_closure_away RENAME TO fiscal_closure"));
        QVERIFY(db.exec(other.arg(90).arg(20)));
        QCOMPARE(periods->current(), period);
        QVERIFY(!periods->isStale());
        QCOMPARE(period->withdrawal(), 90.0);
        // The X report writes its total alone.
        periods->updateCurrent(500);
        QCOMPARE(db.cli(figures), QStringList{"10000|9000|50000"});
    }

    // Another till's withdrawal names the period through a key (which
    // holds the row for reading) and then changes it, while this till's
    // day start waits for the row: the server breaks the deadlock by taking
    // the day start back, having written less. The day start runs again
    // and goes through; the other till's withdrawal is kept.
    void dayStartTakenBackByADeadlock()
    {
        REQUIRE_MYSQL();
        DocumentFixture db(DbFixture::Mysql);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        const QDateTime day(QDate(2026, 3, 1), QTime(10, 0));
        FiscalClosureModel *periods = FiscalClosureModel::instance();
        QSemaphore referenced;
        bool otherTill = false;
        QThread *other = QThread::create([&] {
            SecondSession till(Baza::dbName);
            const bool named = till.exec("BEGIN")
                               && till.exec("INSERT INTO document (issue_date, status, fiscal_closure_id) "
                                            "VALUES ('2026-03-01 09:00:00', 'open', 1)");
            referenced.release();
            // The process list names the day start's statement before it
            // reaches the row lock; the lock wait itself is not always
            // listed by the server, so it is waited for a while, not
            // required.
            const QString dayStart = QStringLiteral("%fiscal_closure ORDER BY id DESC LIMIT 1 FOR UPDATE%");
            if (!named || till.waitForStatement(dayStart) == 0)
                return;
            till.waitForLockWait(dayStart, 3000);
            otherTill = till.exec("UPDATE fiscal_closure SET withdrawal = COALESCE(withdrawal, 0) + 25 WHERE id = 1")
                        && till.exec("COMMIT");
        });
        other->start();
        // Joined however the test ends: the thread uses this frame.
        const auto join = qScopeGuard([other] {
            other->wait(60000);
            delete other;
        });
        QVERIFY(referenced.tryAcquire(1, 30000));
        LogCapture log;
        log.setQuiet(true);
        QString error;
        const int opened = periods->openPeriod(day, &error);
        QVERIFY(other->wait(60000));
        QVERIFY(otherTill);
        QCOMPARE(opened, 1);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(log.contains(QtWarningMsg, "transakcija vraćena zbog zaključavanja"));
        QCOMPARE(db.cli("SELECT id, " + db.master().whole("withdrawal * 100") + " FROM fiscal_closure"),
                 QStringList{"1|2500"});
        QCOMPARE(periods->newest()->withdrawal(), 25.0);
    }

    void openOverNightOrClosedToday()
    {
        PaymentsFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        FixedClock clock(at(0, 10));
        QVERIFY(db.exec("INSERT INTO fiscal_closure (id, closure, deposit, total, started_at, closed_at, "
                        "withdrawal, residual) VALUES (4, '2026-01-14', 10, 300, '2026-01-14 08:00:00', NULL, "
                        "20, 5)"));
        FiscalClosureModel *periods = FiscalClosureModel::instance();
        // Open since yesterday: closed now, and no period for documents.
        QVERIFY(!periods->current());
        QCOMPARE(periods->currentId(), 4);
        QCOMPARE(db.cli("SELECT closed_at FROM fiscal_closure"), QStringList{db.stored(at(0, 10))});
        // Closed earlier today by that: the core then says it is closed.
        FiscalClosure *closed = periods->newest();
        closed->setStartedAt(at(0, 6));
        QCOMPARE(periods->current(), closed);

        // A withdrawal after the close opens a period from the close on.
        periods->stopPeriod(15, at(0, 11));
        QCOMPARE(periods->rowCount(), 2);
        FiscalClosure *next = periods->newest();
        QCOMPARE(next->startedAt(), at(0, 10));
        QCOMPARE(next->deposit(), 10.0);
        QCOMPARE(next->residual(), 285.0);
        QCOMPARE(next->withdrawal(), 15.0);
        QVERIFY(next->isOpen() && next->id() > 4);
    }

    void noPeriodYet()
    {
        PaymentsFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        FiscalClosureModel *periods = FiscalClosureModel::instance();
        LogCapture log;
        periods->updateCurrent(5);
        periods->stopPeriod(5, at(0, 9));
        periods->closeCurrent(5, 1);
        QCOMPARE(log.count(QtCriticalMsg, "Nije započet fiskalni period"), 3);
        QCOMPARE(periods->rowCount(), 0);
        QCOMPARE(db.cli("SELECT COUNT(*) FROM fiscal_closure"), QStringList{"0"});
    }

    void failedSaveOfTheReport()
    {
        PaymentsFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        FixedClock clock(at(0, 8));
        FiscalClosureModel *periods = FiscalClosureModel::instance();
        periods->startPeriod(10, at(0, 8));
        QVERIFY(db.execOne("CREATE TRIGGER refuse BEFORE UPDATE ON fiscal_closure "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        LogCapture log;
        periods->closeCurrent(99, 3);
        QVERIFY(log.contains(QtCriticalMsg, "Greska cuvanja fiskalnog izvjestaja"));
        // No next period, and the report stays pending on the open one.
        QCOMPARE(periods->rowCount(), 1);
        QVERIFY(periods->newest()->isModified());
        QCOMPARE(periods->newest()->total(), 99.0);
        QCOMPARE(db.cli("SELECT closed_at FROM fiscal_closure"), QStringList{"NULL"});
    }

    // A period the table refused never reaches the model: documents would
    // take its id and the core would add totals to a row that is not kept.
    void refusedInsertAddsNoRow()
    {
        PaymentsFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        FixedClock clock(at(0, 8));
        FiscalClosureModel *periods = FiscalClosureModel::instance();
        QVERIFY(db.execOne("CREATE TRIGGER refuse BEFORE INSERT ON fiscal_closure "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        LogCapture log;
        periods->startPeriod(10, at(0, 8));
        QVERIFY(log.contains(QtCriticalMsg, "tekuci fiskalni izvjestaj nije sacuvan 1"));
        QCOMPARE(periods->rowCount(), 0);
        QCOMPARE(periods->currentId(), 0);

        QVERIFY(db.execOne("DROP TRIGGER refuse"));
        periods->startPeriod(10, at(0, 8));
        QCOMPARE(periods->rowCount(), 1);
        QVERIFY(db.execOne("CREATE TRIGGER refuse BEFORE INSERT ON fiscal_closure "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        // The Z report closes the day; the next period cannot be stored.
        clock.set(at(0, 21));
        periods->closeCurrent(40, 2);
        QVERIFY(log.contains(QtCriticalMsg, "Greska cuvanja fiskalnog izvjestaja 3"));
        QCOMPARE(periods->rowCount(), 1);
        QVERIFY(!periods->newest()->isOpen());
        // A withdrawal after it has no stored period to go to.
        periods->stopPeriod(5, at(0, 22));
        QVERIFY(log.contains(QtCriticalMsg, "Greska cuvanja fiskalnog izvjestaja 2"));
        QCOMPARE(periods->rowCount(), 1);
        QCOMPARE(db.cli("SELECT COUNT(*), " + db.whole("withdrawal * 100") + " FROM fiscal_closure"),
                 QStringList{"1|NULL"});
    }
};

QTEST_MAIN(TestFiscalPeriods)
#include "tst_fiscalperiods.moc"
