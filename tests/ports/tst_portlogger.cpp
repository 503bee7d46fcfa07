// PortLogger: file name, its own thread, and how chunks group into lines.
#include "FixedClock.h"
#include "LogCapture.h"
#include "Port.h"
#include "PortLogger.h"
#include "TempWorkDir.h"
#include "TrafficFormat.h"

#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

// Returns an empty string while the file cannot be opened, so a polling comparison may start
// before the logger has created it. Opening without text mode keeps each "\r\n" as it was written.
QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Deletes a logger in its own thread and stops that thread.
void dispose(PortLogger *logger)
{
    QThread *thread = logger->thread();
    // The direct connection runs quit() in the thread that destroys the logger. A queued call
    // could be left waiting for the event loop of the calling thread, which is blocked in wait()
    // below.
    QObject::connect(logger, &QObject::destroyed, thread, &QThread::quit, Qt::DirectConnection);
    // The deletion is left to the event loop of the logger's own thread, where its pending chunks
    // and file are handled.
    logger->deleteLater();
    // The thread has to end before the delete below, because destroying a running QThread aborts
    // the program.
    thread->wait(5000);
    delete thread;
}

} // namespace

// A logger attached with setPort() works in its own thread, so its file has to be polled with
// QTRY_COMPARE. Loggers given only a file and called directly stay in the test's thread, and their
// file can be compared at once.
class TestPortLogger : public QObject
{
    Q_OBJECT

private slots:
    void attachNamesTheFileAndLogsFromItsThread()
    {
        TempWorkDir dir;
        FixedClock clock(QDateTime(QDate(2022, 10, 25), QTime(14, 3, 7)));
        Port port;
        port.setObjectName("FP port");
        Object::registerObject("/fp-port", &port);

        // Allocated on the heap because setPort() moves it to another thread, where dispose() has
        // it deleted.
        auto *logger = new PortLogger;
        QSignalSpy portChanged(logger, &PortLogger::portChanged);
        logger->setPort("/fp-port");
        QCOMPARE(portChanged.count(), 1);
        QCOMPARE(logger->port(), QString("/fp-port"));
        // The name joins the pinned clock's time at attachment, with dashes in place of colons,
        // and the port's object name, so both are set before setPort().
        const QString file = dir.path() + "/log/2022-10-25 14-03-07(FP port).log";
        QCOMPARE(logger->logFile(), file);
        QVERIFY(logger->thread() != QThread::currentThread());

        port.read(QByteArray("\x01\xAB", 2));
        QTRY_COMPARE(readAll(file), QString("\r\n2022-10-25 14:03:07.000 <-  01 AB"));
        // The clock moves only after the first line has appeared; otherwise the logger's thread
        // might stamp that line with the later time.
        clock.advance(10);
        port.write(QByteArray("\x0D", 1));
        QTRY_COMPARE(readAll(file), QString("\r\n2022-10-25 14:03:07.000 <-  01 AB\r\n2022-10-25 14:03:07.010 ->  0D"));

        logger->setPort("/fp-port");
        QCOMPARE(portChanged.count(), 1);
        dispose(logger);
    }

    // A failed setPort() leaves the logger in the current thread with no file name, so this one
    // can live on the stack.
    void unknownPort()
    {
        PortLogger logger;
        logger.setObjectName("plog");
        QSignalSpy portChanged(&logger, &PortLogger::portChanged);
        LogCapture log;
        logger.setPort("/nema");
        QVERIFY(log.contains(QtCriticalMsg, "Nije pronadjen objekat"));
        QCOMPARE(portChanged.count(), 0);
        QCOMPARE(logger.thread(), QThread::currentThread());
        QVERIFY(logger.logFile().isEmpty());
    }

    // Steps are "<r|s><ms after the previous step>:<hex>", from 10:00:00.000.
    void lines_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("file");
        const QString r0 = "\r\n2026-01-15 10:00:00.000 <- ";
        // The chunk at 10 ms joins the line. The next comes at 70 ms, a gap of 60 against the
        // default timeout of 50, so it starts a new line stamped .070.
        QTest::newRow("burst") << 1 << QStringList{"r0:41", "r10:42", "r60:43"}
                               << r0 + " 41 42\r\n2026-01-15 10:00:00.070 <-  43";
        // Only a gap longer than the timeout breaks a line; 50 against 50 does not.
        QTest::newRow("gap of exactly the timeout") << 1 << QStringList{"r0:41", "r50:42"} << r0 + " 41 42";
        // A change of direction starts a new line however short the gap is.
        QTest::newRow("alternating") << 1 << QStringList{"r0:41", "s1:42", "r1:43"}
                                     << r0 + " 41\r\n2026-01-15 10:00:00.001 ->  42\r\n2026-01-15 10:00:00.002 <-  43";
        QTest::newRow("sent first") << 1 << QStringList{"s0:41", "s5:42"}
                                    << "\r\n2026-01-15 10:00:00.000 ->  41 42";
        // An empty chunk still opens a line with its stamp and arrow; the second one, 10 ms later,
        // adds nothing.
        QTest::newRow("empty chunks") << 1 << QStringList{"r0:", "r10:"} << r0;
        QTest::newRow("decimal") << 2 << QStringList{"r0:000d0a"} << r0 + "000 013 010 ";
        // The bytes are 41, 00 and 42. Received text skips the zero byte and gives "AB", while
        // sent text stops at it and gives "A" in the next row.
        QTest::newRow("text received") << 0 << QStringList{"r0:410042"} << r0 + "AB";
        QTest::newRow("text sent") << 0 << QStringList{"s0:410042"} << "\r\n2026-01-15 10:00:00.000 -> A";
        // A format without a rendering writes no bytes, but grouping goes on: the 100 ms gap still
        // produces a second stamp.
        QTest::newRow("no rendering") << 5 << QStringList{"r0:41", "r100:42"}
                                      << r0 + "\r\n2026-01-15 10:00:00.100 <- ";
    }

    void lines()
    {
        QFETCH(int, format);
        QFETCH(QStringList, steps);
        QFETCH(QString, file);
        TempWorkDir dir;
        FixedClock clock;
        PortLogger logger;
        logger.setLogFile(dir.filePath("t.log"));
        logger.setFormat(format);
        for (const QString &step : steps) {
            const int colon = step.indexOf(':');
            // In "r10:42" the colon is at index 3, so mid(1, 2) yields 10. The clock advances
            // before the chunk is delivered, which makes the number the gap in front of it.
            clock.advance(step.mid(1, colon - 1).toInt());
            const QByteArray bytes = QByteArray::fromHex(step.mid(colon + 1).toLatin1());
            if (step.startsWith('r'))
                logger.received(bytes);
            else
                logger.sent(bytes);
        }
        QCOMPARE(readAll(dir.filePath("t.log")), file);
    }

    // The chunks are 200 ms apart, well over the timeout, yet they share a line: gapExceeded()
    // reports no gap when the second time falls just after midnight.
    void gapAcrossMidnight()
    {
        TempWorkDir dir;
        FixedClock clock(QDateTime(QDate(2026, 1, 15), QTime(23, 59, 59, 900)));
        PortLogger logger;
        logger.setLogFile(dir.filePath("t.log"));
        logger.received("\x01");
        clock.advance(200);
        logger.received("\x02");
        QCOMPARE(readAll(dir.filePath("t.log")), QString("\r\n2026-01-15 23:59:59.900 <-  01 02"));
        QVERIFY(!TrafficFormat::gapExceeded(QDateTime(QDate(2026, 1, 15), QTime(23, 59, 59, 900)),
                                            QDateTime(QDate(2026, 1, 16), QTime(0, 0, 0, 100)), 50));
    }

    void settersSignalOnlyChanges()
    {
        PortLogger logger;
        QCOMPARE(logger.timeout(), 50);
        QCOMPARE(logger.format(), 1);
        QSignalSpy timeout(&logger, &PortLogger::timeoutChanged);
        QSignalSpy format(&logger, &PortLogger::formatChanged);
        // Writing the default values back emits nothing, so each spy counts only the later change
        // to 100 or 2.
        logger.setProperty("timeout", 50);
        logger.setProperty("format", 1);
        logger.setProperty("timeout", 100);
        logger.setProperty("format", 2);
        QCOMPARE(timeout.count(), 1);
        QCOMPARE(format.count(), 1);
    }
};

QTEST_MAIN(TestPortLogger)
#include "tst_portlogger.moc"
