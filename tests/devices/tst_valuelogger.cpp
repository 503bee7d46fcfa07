// Value and power loggers against both engines: the rows each write leaves,
// the refresh of an unchanged value, names refused before they reach the
// table, a rename that leaves the old name's rows alone, and writes from a
// worker thread.
#include "Baza.h"
#include "DbFixture.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "LoggerRows.h"
#include "PowerLogger.h"
#include "ValueLogger.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace LoggerRows;

class TestValueLogger : public QObject
{
    Q_OBJECT

private slots:
    void firstStartStoresDefaultAndStoredValueWins_data() { DbFixture::addEngineRows(); }
    void firstStartStoresDefaultAndStoredValueWins()
    {
        ENGINE_FIXTURE(db);
        {
            ValueLogger first(QStringLiteral("brojac"), 5);
            QCOMPARE(first.value().toInt(), 5);
            QVERIFY(first.recordId() > 0);
        }
        ValueLogger again(QStringLiteral("brojac"), 9);
        QCOMPARE(again.value().toInt(), 5);
        QCOMPARE(values(QStringLiteral("brojac")), QList<double>{5});

        // Without a default nothing is written, but the name is registered.
        ValueLogger bare(QStringLiteral("prazno"));
        QVERIFY(!bare.value().isValid());
        QVERIFY(bare.variableId() > 0);
        QCOMPARE(count(db, QStringLiteral("variable")), 2);
        QCOMPARE(count(db, QStringLiteral("variable_record")), 1);
    }

    // One logger through the write rules in turn: a change appends (or,
    // without logChanges, rewrites), an unchanged value refreshes the row's
    // time, and setIntValue compares and appends as a whole number.
    void writesAppendRewriteOrRefresh_data() { DbFixture::addEngineRows(); }
    void writesAppendRewriteOrRefresh()
    {
        ENGINE_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
        ValueLogger logger(QStringLiteral("v"), 1);
        QSignalSpy changed(&logger, &ValueLogger::valueChanged);

        clock.advance(60000);
        logger.setValue(1.0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(values("v"), QList<double>{1});
        QCOMPARE(dates(db, "v"), QStringList{"2026-03-02 08:01:00"});

        logger.setValue(2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(values("v"), (QList<double>{1, 2}));

        logger.logChanges = false;
        logger.setValue(3);
        QCOMPARE(values("v"), (QList<double>{1, 3}));
        logger.setIntValue(4);
        QCOMPARE(values("v"), (QList<double>{1, 3, 4}));

        logger.setValue(4.4);
        changed.clear();
        clock.advance(60000);
        logger.setIntValue(4); // 4.4 counts as 4: only the time moves
        QCOMPARE(changed.count(), 0);
        QCOMPARE(values("v"), (QList<double>{1, 3, 4.4}));
        QCOMPARE(dates(db, "v").last(), QString("2026-03-02 08:02:00"));
    }

    void valueBeforeNameStaysInMemory_data() { DbFixture::addEngineRows(); }
    void valueBeforeNameStaysInMemory()
    {
        ENGINE_FIXTURE(db);
        LogCapture log;
        log.setQuiet(true);
        ValueLogger logger;
        QSignalSpy changed(&logger, &ValueLogger::valueChanged);
        logger.setValue(3);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(logger.lastError(), QString("Varijabla nije pravilno postavljena"));
        QCOMPARE(count(db, "variable_record"), 0);

        // Naming it loads what is stored (nothing): silently invalid.
        QSignalSpy named(&logger, &ValueLogger::nameChanged);
        logger.setName("kasno");
        QCOMPARE(named.count(), 1);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!logger.value().isValid());
        logger.setName("kasno");
        QCOMPARE(named.count(), 1);
    }

    // After a rename to a name without rows, the old name's newest row is
    // no longer the logger's: neither a refresh nor a rewrite reaches it.
    void renameLeavesOldNamesRowsAlone_data() { DbFixture::addEngineRows(); }
    void renameLeavesOldNamesRowsAlone()
    {
        ENGINE_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
        ValueLogger logger(QStringLiteral("staro"), 7);
        logger.logChanges = false;
        logger.setName("novo");
        QCOMPARE(logger.recordId(), qlonglong(0));

        clock.advance(3600000);
        logger.setValue(QVariant()); // unchanged (nothing loaded): a refresh
        logger.setValue(8);          // no current row: appended
        logger.setValue(9);          // rewrites the new name's row
        QCOMPARE(values("staro"), QList<double>{7});
        QCOMPARE(dates(db, "staro"), QStringList{"2026-03-02 08:00:00"});
        QCOMPARE(values("novo"), QList<double>{9});
    }

    // `variable`.`name` holds 45 characters: a longer name (which one engine
    // would cut and the other keep) is refused before any statement, as is
    // an empty one.
    void namesOutsideTheColumnRefused_data() { DbFixture::addEngineRows(); }
    void namesOutsideTheColumnRefused()
    {
        ENGINE_FIXTURE(db);
        LogCapture log;
        log.setQuiet(true);
        const QString longest(45, QChar(0x017E)); // ž, two bytes each
        ValueLogger logger(longest, 1);
        QCOMPARE(logger.name(), longest);
        QCOMPARE(db.clientRows("SELECT name FROM variable;"), QStringList{longest});

        for (const QString &refused : {QString(46, QLatin1Char('x')), QString()}) {
            QSignalSpy named(&logger, &ValueLogger::nameChanged);
            logger.setName(refused);
            QCOMPARE(named.count(), 0);
            QCOMPARE(logger.name(), longest);
            QVERIFY(logger.lastError().startsWith("Naziv varijable mora imati od 1 do 45 znakova"));
        }
        QCOMPARE(count(db, "variable"), 1);
        // Still bound to its own row.
        logger.setValue(2);
        QCOMPARE(values(longest), (QList<double>{1, 2}));
    }

    // The shipped configuration "value=0;value=220;interval=60000" across
    // two starts: each start appends 0 and 220, and each tick only moves
    // the time of that 220 row.
    void powerLoggerMarksEachRun_data() { DbFixture::addEngineRows(); }
    void powerLoggerMarksEachRun()
    {
        ENGINE_FIXTURE(db);
        FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
        const QString name = QStringLiteral("Aplikacija ukljucena");
        for (int run = 0; run < 2; ++run) {
            PowerLogger power;
            power.setName(name);
            power.setValue(0);
            power.setValue(220);
            power.setInterval(60000);
            QVERIFY(power.timer()->isActive());
            clock.advance(60000);
            QMetaObject::invokeMethod(power.timer(), "timeout");
        }
        QCOMPARE(values(name), (QList<double>{0, 220, 0, 220}));
        QCOMPARE(dates(db, name),
                 (QStringList{"2026-03-02 08:00:00", "2026-03-02 08:01:00", "2026-03-02 08:01:00", "2026-03-02 08:02:00"}));
    }

    void powerLoggerInterval()
    {
        PowerLogger power;
        QVERIFY(!power.timer());
        QSignalSpy changed(&power, &PowerLogger::intervalChanged);
        power.setInterval(0); // makes the timer, nothing else
        QVERIFY(power.timer());
        QCOMPARE(changed.count(), 0);
        power.setInterval(30000);
        power.setInterval(30000);
        QCOMPARE(changed.count(), 1);
        QVERIFY(power.timer()->isActive());
        QCOMPARE(power.interval(), 30000);
        power.setInterval(0);
        QVERIFY(!power.timer()->isActive());
        QCOMPARE(power.interval(), 0);
        QCOMPARE(changed.count(), 2);

        LogCapture log;
        log.setQuiet(true);
        power.setInterval(-5);
        QCOMPARE(changed.count(), 2);
        // Without a name each tick says so, and writes nothing.
        power.setValueOn();
        QVERIFY(log.contains("Varijabla nije pravilno postavljena"));
    }

    // A logger living in a worker thread writes through that thread's own
    // connection, opened for the write and closed after it.
    void writesFromWorkerThread_data() { DbFixture::addEngineRows(); }
    void writesFromWorkerThread()
    {
        ENGINE_FIXTURE(db);
        LogCapture log;
        log.setQuiet(true);
        ValueLogger logger(QStringLiteral("nit"), 1);
        const QStringList connectionsBefore = QSqlDatabase::connectionNames();
        QThread worker;
        worker.start();
        logger.moveToThread(&worker);
        QVERIFY(QMetaObject::invokeMethod(&logger, "setValue", Qt::BlockingQueuedConnection, Q_ARG(QVariant, 2)));
        QVERIFY(QMetaObject::invokeMethod(&logger, "setIntValue", Qt::BlockingQueuedConnection, Q_ARG(int, 3)));
        QVERIFY(QMetaObject::invokeMethod(&logger, [&logger] { logger.moveToThread(qApp->thread()); },
                                          Qt::BlockingQueuedConnection));
        worker.quit();
        worker.wait();
        QVERIFY2(!log.contains(QtCriticalMsg, ""), qPrintable(log.dump()));
        QCOMPARE(values("nit"), (QList<double>{1, 2, 3}));
        QCOMPARE(QSqlDatabase::connectionNames(), connectionsBefore);
    }
};

QTEST_MAIN(TestValueLogger)
#include "tst_valuelogger.moc"
