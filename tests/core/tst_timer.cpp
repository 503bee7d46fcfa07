/*
 * Tests Timer, a QTimer that can be set up through properties and can block in wait(), and
 * TimerAt, which works out the delay to a time of day and arms itself again after firing.
 * FixedClock fixes the time of day that TimerAt calculates with, while the timeouts themselves
 * still elapse in real time. The delay arithmetic is checked first as static functions over a
 * table, then through the setters of a live timer.
 */
#include "FixedClock.h"
#include "LogCapture.h"
#include "Object.h"
#include "Timer.h"
#include "TimerAt.h"

#include <QSignalSpy>
#include <QtTest>

class TestTimer : public QObject
{
    Q_OBJECT

private slots:
    void propertiesFromConfiguration()
    {
        Timer t;
        // setProperty returns true only for a declared property, so these checks also prove that
        // the names exist. Writing active starts or stops the timer.
        QVERIFY(t.setProperty("interval", 2000));
        QVERIFY(t.setProperty("singleShot", false));
        QVERIFY(t.setProperty("active", true));
        QVERIFY(t.isActive());
        QCOMPARE(t.interval(), 2000);
        QCOMPARE(t.property("active").toBool(), true);
        t.setProperty("active", false);
        QVERIFY(!t.isActive());
        // Created by class name through its invokable constructor.
        QScopedPointer<QObject> made(Timer::staticMetaObject.newInstance());
        QVERIFY(qobject_cast<Timer *>(made.data()));
    }

    void waitAndStopWaiting()
    {
        LogCapture log;
        Timer fresh;
        fresh.setObjectName("fresh");
        // Without a wait ever started this only logs a warning.
        fresh.stopWaiting();
        QVERIFY(log.contains(QtWarningMsg, "funkcija stopWaiting nije izvrsena jer cekanje nije pokrenuto"));

        Timer t;
        t.setInterval(60000);
        // Fires inside the event loop that wait() runs and ends the 60 s wait after about 20 ms.
        // The 30 s limit below leaves room for a slow machine and still tells an early end from a
        // full wait.
        QTimer::singleShot(20, &t, &Timer::stopWaiting);
        QElapsedTimer elapsed;
        elapsed.start();
        t.wait();
        QVERIFY(elapsed.elapsed() < 30000);
        QVERIFY(t.isSingleShot());

        // A short wait ends by itself when the timer fires.
        Timer quick;
        quick.setInterval(10);
        QSignalSpy fired(&quick, &QTimer::timeout);
        quick.wait();
        QCOMPARE(fired.count(), 1);

        // Quitting a loop that is not running leaves later waits intact.
        quick.stopWaiting();
        quick.wait();
        QCOMPARE(fired.count(), 2);
    }

    void timerAtDelays_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QTime>("delay");
        QTest::addColumn<int>("expected");
        const int day = TimerAt::dayMsecs;
        QTest::newRow("a minute before") << QTime(5, 59) << QTime(6, 0) << QTime() << 60000;
        // One second past six the next 06:00 is a day less 1000 ms away, while exactly at six the
        // delay is 0 and not a whole day.
        QTest::newRow("just after: tomorrow") << QTime(6, 0, 1) << QTime(6, 0) << QTime() << day - 1000;
        QTest::newRow("exactly now") << QTime(6, 0) << QTime(6, 0) << QTime() << 0;
        // With a delay, the times from time to delay form a period. Inside it the first shot comes
        // after 10000 ms; outside, the timer waits for the period to begin: from 23:59:30 that is
        // 30 s to midnight plus 6 h.
        QTest::newRow("inside day period") << QTime(10, 0) << QTime(6, 0) << QTime(23, 59) << 10000;
        QTest::newRow("outside day period") << QTime(23, 59, 30) << QTime(6, 0) << QTime(23, 59) << 6 * 3600000 + 30000;
        // A period whose end is earlier than its start runs over midnight, so 02:00 lies inside
        // 23:59 to 06:00.
        QTest::newRow("inside night period") << QTime(2, 0) << QTime(23, 59) << QTime(6, 0) << 10000;
        QTest::newRow("outside night period") << QTime(12, 0) << QTime(23, 59) << QTime(6, 0) << 11 * 3600000 + 59 * 60000;
    }

    void timerAtDelays()
    {
        QFETCH(QTime, now);
        QFETCH(QTime, time);
        QFETCH(QTime, delay);
        QFETCH(int, expected);
        // A null delay marks the rows meant for msecsUntil.
        if (delay.isNull())
            QCOMPARE(TimerAt::msecsUntil(now, time), expected);
        else
            QCOMPARE(TimerAt::firstDelay(now, time, delay), expected);
    }

    void timerAtConfiguration()
    {
        LogCapture log;
        FixedClock clock(QDateTime(QDate(2026, 5, 1), QTime(10, 0)));
        TimerAt t;
        t.setObjectName("door");
        QSignalSpy delaySpy(&t, &TimerAt::delayChanged);
        QSignalSpy timeSpy(&t, &TimerAt::timeChanged);

        // Without a time the delay is stored and signalled, but an error is logged and the timer
        // stays idle.
        t.setDelay(QTime(23, 59));
        QVERIFY(log.contains(QtCriticalMsg, " Prvo treba podesiti time, pa zatim delay"));
        QVERIFY(!t.isActive());
        QCOMPARE(delaySpy.count(), 1);
        QCOMPARE(t.getDelay(), QTime(23, 59));

        t.setDelay(QTime());
        t.setTime(QTime(6, 0));
        // The repeated time is logged again but neither schedules nor signals, hence the counts 2,
        // 1 and 1.
        t.setTime(QTime(6, 0));
        QCOMPARE(log.count(QtDebugMsg, "podesava se vrijeme na "), 2);
        QCOMPARE(log.count(QtDebugMsg, "zakazujem tajmer za "), 1);
        QVERIFY(log.contains(QtDebugMsg, "\"20:00:00.000\""));
        QCOMPARE(timeSpy.count(), 1);
        // From 10:00 to 06:00 is 20 h, or 72000000 ms; the lower limit allows for real time
        // passing.
        QCOMPARE(t.remainingTime() > 71000000, true);

        t.setProperty("delay", QTime(23, 59));
        QVERIFY(t.isActive());
        QCOMPARE(t.interval(), 10000);
        QVERIFY(t.isSingleShot());
    }

    void timerAtRearmsBeforeReceivers()
    {
        FixedClock clock(QDateTime(QDate(2026, 5, 1), QTime(5, 59, 59, 990)));
        TimerAt t;
        // Means not fired yet, since 0 is a value the receiver can really see.
        int intervalSeenByReceiver = -1;
        connect(&t, &QTimer::timeout, this, [&] { intervalSeenByReceiver = t.interval(); });
        LogCapture log;
        t.setTime(QTime(6, 0));
        QCOMPARE(t.interval(), 10);
        // No event loop has run since setTime, so the clock reaches 06:00 before the timeout is
        // delivered.
        clock.set(QDateTime(QDate(2026, 5, 1), QTime(6, 0)));
        QTRY_VERIFY(intervalSeenByReceiver >= 0);
        QCOMPARE(intervalSeenByReceiver, 0); // armed for "now", i.e. re-armed before us
        // With the clock held at 06:00 every re-arming gives 0 ms, so the timer would keep firing.
        t.stop();
    }
};

QTEST_MAIN(TestTimer)
#include "tst_timer.moc"
