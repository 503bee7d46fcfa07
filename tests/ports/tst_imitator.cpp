// DeviceImitator replaying traffic logs: a hand-written one, and one the
// port monitor recorded.
#include "DeviceImitator.h"
#include "FixedClock.h"
#include "IODeviceMonitorForm.h"
#include "LogCapture.h"
#include "LogFileWriter.h"
#include "Port.h"
#include "TempWorkDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    // The file is closed and flushed when it goes out of scope, so the log is complete before an
    // imitator loads it.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
}

// Each line has a time, a direction and bytes in hex: "->" is a request written to the device and
// "<-" is its answer. The first request has two answers, 250 and 50 ms after the line before them,
// and the last two requests have none.
const QByteArray recorded = "\r\n"
                            "10:00:00.000 ->  41 42\r\n"
                            "10:00:00.250 <-  43\r\n"
                            "10:00:00.300 <-  44 45\r\n"
                            "10:00:01.000 ->  46\r\n"
                            "10:00:01.100 ->  47\r\n";

} // namespace

class TestImitator : public QObject
{
    Q_OBJECT

private slots:
    void answersRecordedRequests()
    {
        TempWorkDir dir;
        writeFile("fp.log", recorded);
        Port port;
        Object::registerObject("/imit-port", &port);
        DeviceImitator imitator;
        imitator.setPort("/imit-port");
        LogCapture log;
        QSignalSpy nextChanged(&imitator, &DeviceImitator::nextLineChanged);
        imitator.setLogFile("fp.log");
        QVERIFY(log.dump().contains("Loaded until  \"10:00:01.100 ->  47\\r\\n\""));
        QVERIFY(imitator.lastLine().isEmpty());
        // Loading makes the first record the next line without signalling a change.
        QCOMPARE(nextChanged.count(), 0);
        QCOMPARE(imitator.nextLine(), QString("10:00:00.000 ->  41 42\r\n"));

        QSignalSpy received(&port, &Port::received);
        QSignalSpy lastChanged(&imitator, &DeviceImitator::lastLineChanged);
        // 0x46 is in the log, but 41 42 is first in the queue. Requests are matched only against
        // the head, so this write is ignored and consumes nothing.
        port.write("F"); // not the first pending request
        port.write("AB");
        // The answers are waited for, since they need not have arrived when write() returns. One
        // request releases all the "<-" records up to the next request.
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("C"));
        QCOMPARE(received.at(1).at(0).toByteArray(), QByteArray("DE"));
        QCOMPARE(imitator.lastLine(), QString("10:00:00.300 <-  44 45\r\n"));
        // lastLine changes once for each answer played, and the ignored request did not touch it.
        QCOMPARE(lastChanged.count(), 2);
        QCOMPARE(imitator.nextLine(), QString("10:00:01.000 ->  46\r\n"));

        // Two requests in a row: the first is consumed, nothing answers it.
        port.write("F");
        // The record 46 is now at the head, so the same write that was ignored before matches and
        // is removed. A request comes next, so nothing is sent back.
        QCOMPARE(imitator.nextLine(), QString("10:00:01.100 ->  47\r\n"));
        imitator.repeatLastResponse();
        // The repeat arrives at once and brings only the last answer, "DE", not both answers to
        // the request.
        QCOMPARE(received.count(), 3);
        QCOMPARE(received.at(2).at(0).toByteArray(), QByteArray("DE"));

        // Loading the same file again does nothing; another one appends.
        imitator.setLogFile("fp.log");
        // Only the request 47 is left. A reload of the same file would have added five records to
        // it.
        QCOMPARE(imitator.pendingRecords(), 1);
    }

    void keepsRecordedDelays()
    {
        TempWorkDir dir;
        writeFile("fp.log", recorded);
        // The test moves the time itself, so the recorded delays are checked without really
        // waiting for them.
        FixedClock clock;
        Port port;
        Object::registerObject("/delay-port", &port);
        DeviceImitator imitator;
        imitator.setObjectName("mock");
        imitator.setPort("/delay-port");
        imitator.setLogFile("fp.log");
        imitator.setDelayResponse(true);
        QSignalSpy received(&port, &Port::received);
        LogCapture log;

        port.write("AB");
        // The log message shows that the imitator has begun to wait. Advancing the clock before
        // that would make the step count for nothing.
        QTRY_VERIFY(log.contains(QtDebugMsg, "Mock delayed for 250"));
        QCOMPARE(received.count(), 0);
        clock.advance(250);
        QTRY_COMPARE(received.count(), 1);
        // Each delay is counted from the previous record and not from the request: 300 - 250 = 50
        // ms.
        QTRY_VERIFY(log.contains(QtDebugMsg, "Mock delayed for 50"));
        clock.advance(50);
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(received.at(1).at(0).toByteArray(), QByteArray("DE"));
    }

    // Passes traffic through the monitor, the log writer and the imitator in turn, so a change to
    // the log format on either side shows up here.
    void replaysWhatTheMonitorRecorded()
    {
        TempWorkDir dir;
        Port device;
        device.setObjectName("printer");
        LogFileWriter writer;
        writer.setLogFile("printer.log");
        {
            FixedClock clock;
            IODeviceMonitorForm monitor;
            monitor.attachDevice(&device);
            monitor.findChild<QComboBox *>("logMode")->setCurrentIndex(1);
            // Both directions are recorded, because the replay needs the request to match against
            // and the answer to send.
            monitor.findChild<QCheckBox *>("writeLog")->setChecked(true);
            monitor.findChild<QCheckBox *>("readLog")->setChecked(true);
            // Connected before the first byte moves, as only traffic after this point reaches the
            // file.
            connect(&monitor, &IODeviceMonitorForm::logData, &writer, &LogFileWriter::write);
            device.write(QByteArray("\x02status\x03", 8));
            clock.advance(20);
            device.read("OK");
            clock.advance(30);
            device.read(QByteArray("\x00\xff", 2));
        }

        Port port;
        Object::registerObject("/replay-port", &port);
        DeviceImitator imitator;
        imitator.setPort("/replay-port");
        imitator.setLogFile("printer.log");
        QSignalSpy received(&port, &Port::received);
        port.write(QByteArray("\x02status\x03", 8));
        // The two reads, 30 ms apart, come back as a single answer of four bytes.
        QTRY_COMPARE(received.count(), 1);
        // The length is given explicitly because the answer contains a NUL.
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("OK\x00\xff", 4));
    }

    void unreadableLog()
    {
        DeviceImitator imitator;
        LogCapture log;
        // A file that cannot be opened leaves the queue empty, and the closing log message is
        // written all the same.
        imitator.setLogFile("/nonexistent/none.log");
        QVERIFY(log.contains(QtDebugMsg, "Loaded until "));
        QCOMPARE(imitator.pendingRecords(), 0);
        // No port is set here, so the imitator's own signal is watched.
        QSignalSpy received(&imitator, &DeviceImitator::received);
        imitator.write("x");
        imitator.repeatLastResponse();
        // The two calls together give one signal: with no records there is nothing to match, and
        // with no earlier answer the repeat is empty.
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray());
    }
};

QTEST_MAIN(TestImitator)
#include "tst_imitator.moc"
