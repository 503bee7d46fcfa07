// The weighing indicator against an imitated indicator: the poll frame, a
// table of reply frames (each also fed in random chunks), the loss of the
// indicator, and one run over a serial line (socat pty and a python peer).
#include "LibelaElsi.h"
#include "LogCapture.h"
#include "Port.h"
#include "SerialFixture.h"
#include "SerialPort.h"
#include "Splits.h"
#include "SpyBytes.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// The last byte is the XOR of the three before it: 02 ^ 6d = 6f, and 6f ^ 03 = 6c.
const QByteArray pollFrame = QByteArray::fromHex("026d036c");

// A reply as the indicator sends it: STX, two bytes nobody reads, the
// text, ETX and the XOR of everything from STX through ETX.
QByteArray reply(const QByteArray &text)
{
    // The literal is cut after the escape because a hex escape takes in each hex digit that
    // follows; written as one piece, the 0 and 1 would become part of the STX escape.
    QByteArray frame = "\x02" "01" + text + "\x03";
    char check = 0;
    for (const char c : frame)
        check ^= c;
    // For the text 0/0/a/b the XOR from STX through ETX comes to 2c, so the frame ends in 03 2c.
    return frame + check;
}

QByteArray withBadCheck(const QByteArray &text)
{
    QByteArray frame = reply(text);
    // Flipping the lowest bit gives a check byte that is certain to be wrong, while STX, text and
    // ETX stay as in a good frame.
    frame[frame.size() - 1] = char(frame.at(frame.size() - 1) ^ 0x01);
    return frame;
}

// The indicator: answers each poll with the next scripted reply, cut into
// the chunks the test chose.
class ImitatedIndicator : public QObject
{
public:
    explicit ImitatedIndicator(LibelaElsi *scale)
        : m_port(scale->port())
    {
        // Both objects live in the same thread, so the lambda runs inside the emission of sent and
        // the chunks are read before it returns. That is why the tests can check the scale right
        // after getValue(). With no reply scripted the poll is still recorded, but the indicator
        // stays silent.
        connect(m_port, &Port::sent, this, [this](const QByteArray &frame) {
            polls.append(frame);
            if (replies.isEmpty())
                return;
            // Each poll uses up one reply, and its chunks go in one by one, so the scale has to
            // join a frame cut at any place.
            for (const QByteArray &chunk : replies.takeFirst())
                m_port->read(chunk);
        });
    }
    QList<QByteArray> polls;
    QList<QList<QByteArray>> replies;

private:
    Port *m_port;
};

} // namespace

class TestWeighingIndicator : public QObject
{
    Q_OBJECT

private slots:
    void portAndTimerBelongToTheScale()
    {
        LibelaElsi scale;
        scale.setObjectName("vaga");
        QCOMPARE(scale.as("Port"), static_cast<QObject *>(scale.port()));
        QCOMPARE(scale.as("QTimer"), static_cast<QObject *>(scale.pollTimer()));
        QCOMPARE(scale.port()->objectName(), QString("vaga"));
        QCOMPARE(scale.port()->parent(), &scale);
        // -1 stands for "nothing measured yet"; the table of reply frames uses the same number for
        // a refused reply.
        QCOMPARE(scale.value(), -1.0);
        QVERIFY(!scale.live());
        QVERIFY(!scale.pollTimer()->isActive());
    }

    // Polls must come from the timer alone here, since getValue() is never called. Setting the
    // same interval again must not emit intervalChanged, and an interval of 0 must stop the timer,
    // because an active QTimer with a zero timeout fires on every pass of the event loop.
    void intervalDrivesThePolls()
    {
        LibelaElsi scale;
        ImitatedIndicator indicator(&scale);
        QSignalSpy intervalSpy(&scale, &LibelaElsi::intervalChanged);
        scale.setInterval(5);
        scale.setInterval(5);
        QCOMPARE(intervalSpy.count(), 1);
        QCOMPARE(scale.pollTimer()->interval(), 5);
        // Two polls show that the timer repeats; the macro keeps the event loop running while it
        // waits.
        QTRY_VERIFY(indicator.polls.size() >= 2);
        for (const QByteArray &poll : qAsConst(indicator.polls))
            QCOMPARE(poll, pollFrame);

        scale.setInterval(0);
        QVERIFY(!scale.pollTimer()->isActive());
    }

    // Each row gives the raw bytes, the value expected afterwards (-1 when nothing is measured)
    // and the full text of the last error. Where the text of a refused frame is quoted in the
    // error, its ETX is quoted too, hence the \x03 at the end.
    void replyFrames_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("error");

        QTest::newRow("measurement") << reply("120/120/x/y") << 120.0 << "";
        // The step from -1 to 0 has to count as a change, so zero must not be mistaken for a
        // missing value.
        QTest::newRow("zero is a first value") << reply("0/0/a/b") << 0.0 << "";
        QTest::newRow("sign and blanks") << reply(" -15 / -15 /0/1") << -15.0 << "";
        // The first two fields must agree before the number is accepted.
        QTest::newRow("fields differ") << reply("120/121/x/y") << -1.0 << "Nepoznat sadržaj paketa 120/121/x/y\x03";
        QTest::newRow("not a number") << reply("12a/12a/x/y") << -1.0 << "Neispravan sadržaj paketa 12a/12a/x/y\x03";
        // 3000000000 is above 2147483647, the largest signed 32-bit number, so it is refused as
        // invalid content although both fields agree.
        QTest::newRow("beyond 32 bits") << reply("3000000000/3000000000/x/y") << -1.0 << "Neispravan sadržaj paketa 3000000000/3000000000/x/y\x03";
        QTest::newRow("three fields") << reply("120/120/x") << -1.0 << "Neispravan format podataka 120/120/x\x03";
        QTest::newRow("five fields") << reply("1/1/x/y/z") << -1.0 << "Neispravan format podataka 1/1/x/y/z\x03";
        QTest::newRow("wrong check byte") << withBadCheck("120/120/x/y") << -1.0 << "CRC Greška paketa, paket odbijen";
        // A good frame does not clear the error of the one before it: the value becomes 7 and
        // lastError() still holds the check failure.
        QTest::newRow("wrong check, then a good frame")
            << withBadCheck("1/1/x/y") + reply("7/7/x/y") << 7.0 << "CRC Greška paketa, paket odbijen";
        // The unfinished frame is given up without an error when a second STX arrives.
        QTest::newRow("STX starts the frame again") << QByteArray("\x02" "9/9") + reply("8/8/x/y") << 8.0 << "";
        QTest::newRow("bytes before STX") << "noise" + reply("5/5/x/y") << 5.0 << "";
        QTest::newRow("endless noise, then a frame")
            << QByteArray(1000, 'z') + reply("6/6/x/y") << 6.0 << "";
    }

    void replyFrames()
    {
        QFETCH(QByteArray, line);
        QFETCH(double, value);
        QFETCH(QString, error);

        // Every split gets its own scale, indicator and log, so nothing left in a buffer or
        // counted by a spy carries over to the next one.
        for (const Split &split : QList<Split>{{"whole", {line}}} + randomSplits(line, 6, 11)) {
            LibelaElsi scale;
            scale.setObjectName("vaga");
            ImitatedIndicator indicator(&scale);
            indicator.replies.append(split.chunks);
            QSignalSpy valueSpy(&scale, &LibelaElsi::valueChanged);
            QSignalSpy liveSpy(&scale, &LibelaElsi::liveChanged);
            LogCapture log;
            log.setQuiet(true);
            scale.getValue();

            // An exact comparison will do, because -1 is only the marker set in the table; the one
            // negative reading there is -15.
            const bool measured = value != -1.0;
            QVERIFY2(qFuzzyCompare(scale.value(), value), qPrintable(split.name));
            QCOMPARE(scale.live(), measured);
            QCOMPARE(valueSpy.count(), measured ? 1 : 0);
            QCOMPARE(liveSpy.count(), measured ? 1 : 0);
            QCOMPARE(log.count(QtInfoMsg, "Izmjereno"), measured ? 1 : 0);
            // the whole message is the last error; the log has it after the name
            QCOMPARE(scale.lastError(), error);
            QCOMPARE(log.count(QtCriticalMsg, ""), error.isEmpty() ? 0 : 1);
            if (!error.isEmpty())
                QVERIFY2(log.contains(QtCriticalMsg, "vaga"), qPrintable(log.dump()));
        }
    }

    // Three full lots of noise give one warning each, and the five bytes left over stay under the
    // bound and give no fourth. The frame that follows must still be found behind them. Bytes go
    // straight into read(), so no poll is needed for a value.
    void noiseIsDroppedAtTheBound()
    {
        LibelaElsi scale;
        LogCapture log;
        log.setQuiet(true);
        scale.read(QByteArray(ElsiFrame::maxFrameSize * 3 + 5, 'z'));
        QCOMPARE(log.count(QtWarningMsg, "Predugacak paket odbacen"), 3);
        scale.read(reply("4/4/x/y"));
        QCOMPARE(scale.value(), 4.0);
    }

    // Follows one scale through seven polls: two good replies, one refused, three unanswered and
    // one good. Live must change only at the first reply, at the loss and at the return.
    void lossAndReturnOfTheIndicator()
    {
        LibelaElsi scale;
        scale.setObjectName("vaga");
        ImitatedIndicator indicator(&scale);
        QSignalSpy valueSpy(&scale, &LibelaElsi::valueChanged);
        QSignalSpy liveSpy(&scale, &LibelaElsi::liveChanged);
        LogCapture log;
        log.setQuiet(true);

        // the same reading twice: one change, one measurement line
        indicator.replies = {{reply("120/120/x/y")}, {reply("120/120/x/y")}};
        scale.getValue();
        scale.getValue();
        QVERIFY(scale.live());
        QCOMPARE(valueSpy.count(), 1);
        QCOMPARE(log.count(QtInfoMsg, "Izmjereno"), 1);

        // a reply that fails the parser answers nothing: the poll after it
        // finds the indicator gone
        indicator.replies = {{reply("120/121/x/y")}};
        scale.getValue();
        QVERIFY(scale.live());
        scale.getValue();
        QVERIFY(!scale.live());
        QCOMPARE(log.count(QtCriticalMsg, "Prekid komunikacije!"), 1);
        QCOMPARE(scale.lastError(), QString("Prekid komunikacije!"));
        // One change when the first reply came, one at the loss.
        QCOMPARE(liveSpy.count(), 2);

        // further silent polls change and say nothing
        log.clear();
        // The replies have run out, so these polls stay unanswered too; the loss is reported once,
        // not at each poll.
        scale.getValue();
        scale.getValue();
        QCOMPARE(liveSpy.count(), 2);
        QVERIFY(!log.contains("Prekid komunikacije!"));

        // the indicator is back with a new value
        indicator.replies = {{reply("95/95/x/y")}};
        scale.getValue();
        QVERIFY(scale.live());
        QCOMPARE(scale.value(), 95.0);
        for (const QByteArray &poll : qAsConst(indicator.polls))
            QCOMPARE(poll, pollFrame);
    }

    void overTheSerialLine()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        // The peer expects two polls and answers them in this order; it must be ready before the
        // scale sends the first.
        SerialPeer device(pty.b(), 9600,
                          {{pollFrame.toHex(), reply("250/250/kg/0").toHex()},
                           {pollFrame.toHex(), reply("251/251/kg/0").toHex()}});
        QVERIFY(device.isReady());

        SerialPort line;
        line.setAddress(pty.a());
        line.setBaudRate(9600);
        line.open();
        QVERIFY(line.isOpen());
        LibelaElsi scale;
        scale.port()->setAgent(&line);
        QVERIFY(scale.port()->isOpen());

        scale.getValue();
        // Over a real line the reply comes through the event loop, so the value has to be waited
        // for, unlike with the imitated indicator.
        QTRY_COMPARE(scale.value(), 250.0);
        QVERIFY(scale.live());
        scale.getValue();
        // The second reading differs from the first on purpose: with 250 again this check would
        // pass before the reply arrived.
        QTRY_COMPARE(scale.value(), 251.0);
        QCOMPARE(device.finish(), (QStringList{pollFrame.toHex(), pollFrame.toHex()}));
    }
};

QTEST_GUILESS_MAIN(TestWeighingIndicator)
#include "tst_weighingindicator.moc"
