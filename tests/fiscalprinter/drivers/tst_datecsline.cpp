// The imitated device on both of its lines: wired straight to the link in
// the test's process, and behind a socat pty pair with the serial ports
// on both ends.
#include "DatecsFrame.h"
#include "DatecsImitator.h"
#include "DatecsLink.h"
#include "SerialFixture.h"
#include "SerialPort.h"

#include <QSignalSpy>
#include <functional>
#include <QtTest>

namespace {

// Sends one request through `write` and waits for the link's verdict on
// what comes back through `arrived`.
class Exchange : public QObject
{
public:
    DatecsLink link;
    QList<DatecsLink::Event> events;
    QByteArray data;
    QByteArray status;

    void take(const QByteArray &bytes)
    {
        for (const char b : bytes) {
            const DatecsLink::Event e = link.readByte(uchar(b));
            if (e == DatecsLink::None)
                continue;
            events.append(e);
            if (e == DatecsLink::Reply) {
                data = link.reply().data;
                status = link.reply().status;
            }
        }
    }
};

} // namespace

class TestDatecsLine : public QObject
{
    Q_OBJECT

    // A short sale on whatever carries the bytes, checked through replies.
    void runSale(const std::function<void(const QByteArray &)> &write, Exchange &x, DatecsImitator &device)
    {
        struct Step {
            char code;
            QByteArray data;
            QByteArray reply;
        };
        const QList<Step> steps = {
            {'P', "", ""},
            {'0', "1,7542,1", "1,1001"},
            {'4', "17#3.50*2.000,-10.00", "P"},
            {'5', "\tP10.00", "R370"},
            {'8', "", "1,1001"},
        };
        for (const Step &step : steps) {
            x.events.clear();
            write(x.link.request(quint8(step.code), step.data));
            QTRY_COMPARE(x.events, QList<DatecsLink::Event>{DatecsLink::Reply});
            QCOMPARE(x.data, step.reply);
        }
        QCOMPARE(device.codes(), QStringLiteral("P0458"));
        QCOMPARE(device.receiptNumber, 1001);
        QCOMPARE(device.dayTotal, qint64(630));
    }

private slots:
    void inProcess()
    {
        DatecsImitator device;
        Exchange x;
        connect(&device, &DatecsImitator::received, &x, [&x](const QByteArray &b) { x.take(b); });
        runSale([&device](const QByteArray &frame) { device.write(frame); }, x, device);
        if (QTest::currentTestFailed())
            return;

        // A frame with a damaged check draws a NAK and changes nothing.
        QByteArray bad = x.link.request('P', {});
        bad[bad.size() - 2] = char(bad.at(bad.size() - 2) ^ 1);
        x.events.clear();
        device.write(bad);
        QTRY_COMPARE(x.events, QList<DatecsLink::Event>{DatecsLink::Nak});
        QCOMPARE(device.badFrames, 1);

        // A wrong password is refused with "command not allowed".
        x.events.clear();
        device.write(x.link.request('0', "1,0000,1"));
        QTRY_COMPARE(x.events, QList<DatecsLink::Event>{DatecsLink::Reply});
        QVERIFY(x.status.at(1) & 0x02);
        QVERIFY(!device.fiscalOpen);
    }

    void overPty()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        SerialPort host;
        host.setAddress(pty.a());
        host.setBaudRate(115200);
        SerialPort line;
        line.setAddress(pty.b());
        line.setBaudRate(115200);
        host.start();
        line.start();
        QVERIFY(host.isOpen() && line.isOpen());

        DatecsImitator device;
        connect(&line, &SerialPort::received, &device, &DatecsImitator::write);
        connect(&device, &DatecsImitator::received, &line, &SerialPort::write);
        Exchange x;
        connect(&host, &SerialPort::received, &x, [&x](const QByteArray &b) { x.take(b); });
        runSale([&host](const QByteArray &frame) { host.write(frame); }, x, device);
    }
};

QTEST_GUILESS_MAIN(TestDatecsLine)
#include "tst_datecsline.moc"
