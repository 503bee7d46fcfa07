// Digital inputs and outputs: the signals of every state transition, the
// wished state of an output, and the text commands a controller output
// sends (level, pulse letters over the whole scale, pass), also behind the
// line's protocol layer.
#include "Chunkings.h"
#include "DigitalInput.h"
#include "DigitalOutput.h"
#include "DigitalOutputHEX.h"
#include "Object.h"
#include "SignalLog.h"
#include "SpyBytes.h"
#include "TildeProtocol.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// "v1"/"v0": setValue; "c" and a character: setCharValue.
void apply(DigitalInput &input, const QStringList &steps)
{
    // The first character picks the setter and the second is its argument, so a step must have at
    // least two characters.
    for (const QString &step : steps) {
        if (step.at(0) == 'v')
            input.setValue(step.at(1) == '1');
        else
            input.setCharValue(step.at(1).toLatin1());
    }
}

} // namespace

// Checks exact signal sequences with SignalLog, and sent commands with signal spies.
// Object::staticMetaObject is the base given to each SignalLog, so signals of Object itself stay
// out of the expected lists.
class TestDigitalIO : public QObject
{
    Q_OBJECT

private slots:
    void transitions_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("value");
        // A real change of state gives three signals in this order: the value, its edge signal,
        // then the character.
        const QStringList on{"valueChanged(true)", "onTrue()", "charValueChanged(1)"};
        const QStringList off{"valueChanged(false)", "onFalse()", "charValueChanged(0)"};
        // A fresh input already reads false while its character is '?', so only the character
        // changes.
        QTest::newRow("fresh, off") << QStringList{} << QStringList{"v0"} << QStringList{"charValueChanged(0)"} << false;
        QTest::newRow("fresh, on") << QStringList{} << QStringList{"v1"} << on << true;
        QTest::newRow("0 to 1") << QStringList{"v0"} << QStringList{"c1"} << on << true;
        QTest::newRow("1 to 0") << QStringList{"v1"} << QStringList{"c0"} << off << false;
        // Losing the state keeps the last known value: the input goes on reading true and neither
        // valueChanged nor onFalse is emitted.
        QTest::newRow("1 to ?") << QStringList{"v1"} << QStringList{"c?"} << QStringList{"charValueChanged(?)"} << true;
        QTest::newRow("?, was 1, to 1") << QStringList{"v1", "c?"} << QStringList{"c1"} << QStringList{"charValueChanged(1)"}
                                        << true;
        // The value kept through '?' decides what follows: from a kept 1, a 0 is a full change
        // with all three signals, while a 1 in the row above only restores the character.
        QTest::newRow("?, was 1, to 0") << QStringList{"v1", "c?"} << QStringList{"v0"} << off << false;
        QTest::newRow("?, was 0, to 0") << QStringList{"v0", "c?"} << QStringList{"c0"} << QStringList{"charValueChanged(0)"}
                                        << false;
        QTest::newRow("?, was 0, to 1") << QStringList{"v0", "c?"} << QStringList{"c1"} << on << true;
        QTest::newRow("never known, to 0") << QStringList{} << QStringList{"c0"} << QStringList{"charValueChanged(0)"} << false;
        QTest::newRow("1, ?, 1 again") << QStringList{"v1"} << QStringList{"c?", "c1"}
                                       << QStringList{"charValueChanged(?)", "charValueChanged(1)"} << true;
        QTest::newRow("same value") << QStringList{"v1"} << QStringList{"v1", "c1"} << QStringList{} << true;
        // With 'x' the input reads false, yet only the character signal is expected.
        QTest::newRow("another character") << QStringList{"v1"} << QStringList{"cx"} << QStringList{"charValueChanged(x)"}
                                           << false;
    }
    void transitions()
    {
        QFETCH(QStringList, setup);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        QFETCH(bool, value);
        DigitalInput input;
        QCOMPARE(input.charValue(), '?');
        QVERIFY(!input.value());
        // The setup runs before the log exists, so the log holds only the signals of the steps
        // under test.
        apply(input, setup);
        SignalLog log(&input, Object::staticMetaObject);
        apply(input, steps);
        QCOMPARE(log.entries, expected);
        QCOMPARE(input.value(), value);
    }

    void wishedState()
    {
        DigitalOutput output;
        // 'X' stands for no wish. The output then counts as set, and wanted() follows the value
        // read: false at first, true after setValue(true).
        QCOMPARE(output.charWanted(), 'X');
        QVERIFY(output.isSet());
        QCOMPARE(output.wanted(), false);
        output.setValue(true);
        QCOMPARE(output.wanted(), true);

        SignalLog log(&output, Object::staticMetaObject);
        output.setWanted(true); // already what it reads: nothing
        // The wish is now 0 while the value read is 1, so isSet() turns false. setWanted()
        // announces only wantedChanged and asks for no update.
        output.setWanted(false);
        QCOMPARE(log.take(), QStringList{"wantedChanged(false)"});
        QCOMPARE(output.charWanted(), '0');
        QVERIFY(!output.isSet());
        // Taking the wish back asks for no update, but wishing '1' does, even though the output
        // already reads 1.
        output.setCharWanted('X');
        output.setCharWanted('1');
        // The inner parentheses keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(log.take(), (QStringList{"charWantedChanged(X)", "charWantedChanged(1)", "requestUpdate()"}));
        QVERIFY(output.isSet());
        output.turnOff();
        // The second call finds the wish already at 0 and emits nothing; the controller output in
        // the next test does send again.
        output.turnOff();
        QCOMPARE(log.take(), (QStringList{"charWantedChanged(0)", "requestUpdate()"}));
    }

    void turnOnSendsEveryTime()
    {
        DigitalOutputHEX barrier;
        SignalLog log(&barrier, Object::staticMetaObject);
        // The wish changes only on the first call, so its signals come once, while the command
        // goes out with each call.
        barrier.turnOn();
        barrier.turnOn();
        QCOMPARE(log.take(), (QStringList{"charWantedChanged(1)", "requestUpdate()", "sent(i1)", "sent(i1)"}));
        // A wish set quietly: turning on then only sends.
        barrier.setWanted(false);
        barrier.setWanted(true);
        QCOMPARE(log.take(), (QStringList{"wantedChanged(false)", "wantedChanged(true)"}));
        barrier.turnOn();
        QCOMPARE(log.take(), QStringList{"sent(i1)"});
        // Replies pass through untouched and change no state.
        barrier.read("ok");
        // The reply is handed on as received, and the character still being '?' shows that "ok"
        // was not read as a state.
        QCOMPARE(log.take(), QStringList{"received(ok)"});
        QCOMPARE(barrier.charValue(), '?');
    }

    void levelCommands_data()
    {
        QTest::addColumn<char>("wanted");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<QByteArray>("command");
        // A level command is 'i' and the level, swapped when inverted. With no wish, an output
        // that has read nothing sends the same as for off.
        QTest::newRow("on") << '1' << false << QByteArray("i1");
        QTest::newRow("off") << '0' << false << QByteArray("i0");
        QTest::newRow("no wish") << 'X' << false << QByteArray("i0");
        QTest::newRow("on, inverted") << '1' << true << QByteArray("i0");
        QTest::newRow("off, inverted") << '0' << true << QByteArray("i1");
        QTest::newRow("no wish, inverted") << 'X' << true << QByteArray("i1");
    }
    void levelCommands()
    {
        QFETCH(char, wanted);
        QFETCH(bool, inverted);
        QFETCH(QByteArray, command);
        DigitalOutputHEX output;
        output.setInverted(inverted);
        output.setCharWanted(wanted);
        // The spy is made after the wish is set, so it sees only what sendValue() sends.
        QSignalSpy sent(&output, &DigitalOutputHEX::sent);
        output.sendValue();
        // The sent pieces are compared as one text, so a command sent twice would show as "i1i1"
        // and fail.
        QCOMPARE(joined(sent), command);
    }

    void pulseCommands_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<QByteArray>("command");
        // The first letter is 'p', or 'b' when inverted; the second is the duration. 500 lies
        // between the steps 465 (p) and 585 (q), so it becomes q.
        QTest::newRow("default 500") << 500 << false << QByteArray("pq");
        QTest::newRow("500 inverted") << 500 << true << QByteArray("bq");
        QTest::newRow("10") << 10 << false << QByteArray("pb");
        // 11 still gets the letter of 10, while pulseScale() expects 10 + 5 = 15 to have moved on
        // to the next one.
        QTest::newRow("11 rounds down to 10") << 11 << false << QByteArray("pb");
        QTest::newRow("0") << 0 << false << QByteArray("pa");
        // Durations below the scale get its first letter, a, and those past its last step of 4435
        // get z.
        QTest::newRow("negative") << -3 << false << QByteArray("pa");
        QTest::newRow("beyond the scale") << 9000 << false << QByteArray("pz");
    }
    void pulseCommands()
    {
        QFETCH(int, ms);
        QFETCH(bool, inverted);
        QFETCH(QByteArray, command);
        DigitalOutputHEX output;
        output.setInverted(inverted);
        QSignalSpy sent(&output, &DigitalOutputHEX::sent);
        output.pulse(ms);
        QCOMPARE(joined(sent), command);
    }

    // Each letter stands for a step of the scale, and a duration is rounded
    // up to the next step.
    void pulseScale()
    {
        // 26 steps, one for each letter from a to z, so the position in the list gives the letter.
        const QList<int> steps{5, 10, 15, 20, 30, 40, 55, 70, 90, 115, 145, 185, 235,
                               295, 370, 465, 585, 735, 920, 1155, 1445, 1810, 2265, 2835, 3545, 4435};
        for (int k = 0; k < steps.size(); ++k) {
            QCOMPARE(DigitalOutputHEX::pulseLetter(steps.at(k)), char('a' + k));
            // Five past a step must already give the next letter: 30 + 5 = 35 gives f, the letter
            // of 40. The first step has none below it and is left out.
            if (k > 0)
                QCOMPARE(DigitalOutputHEX::pulseLetter(steps.at(k - 1) + 5), char('a' + k));
        }
    }

    void passCommands_data()
    {
        QTest::addColumn<QString>("passCommand");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("default") << "nj" << false << QByteArray("nj");
        // A command of exactly two letters goes out as written, and inversion does not touch it.
        // Any other length tried here falls back to a pulse of the default length, where inversion
        // counts again: "bq" in the last row.
        QTest::newRow("two letters, inverted") << "ab" << true << QByteArray("ab");
        QTest::newRow("empty: a pulse") << "" << false << QByteArray("pq");
        QTest::newRow("three letters: a pulse") << "abc" << false << QByteArray("pq");
        QTest::newRow("one letter, inverted") << "x" << true << QByteArray("bq");
    }
    void passCommands()
    {
        QFETCH(QString, passCommand);
        QFETCH(bool, inverted);
        QFETCH(QByteArray, command);
        DigitalOutputHEX gate;
        QCOMPARE(gate.passCommand(), QString("nj"));
        gate.setPassCommand(passCommand);
        gate.setInverted(inverted);
        QSignalSpy sent(&gate, &DigitalOutputHEX::sent);
        // As a connection row wires an access point's accessGranted().
        QVERIFY(QMetaObject::invokeMethod(&gate, "pass"));
        QCOMPARE(joined(sent), command);
    }

    // The usual installation: barriers registered as masters of a protocol
    // layer under their addresses on one line. Commands go out framed with
    // the barrier's address; the line's replies reach the right barrier
    // however the line cuts them.
    void barriersBehindTheLineLayer()
    {
        DigitalOutputHEX entry;
        DigitalOutputHEX exit;
        // The barriers are registered before the line refers to them by path. In setMaster() the
        // path comes before the tilde and the address after it.
        Object::registerObject("/dio/entry", &entry);
        Object::registerObject("/dio/exit", &exit);
        // Declared after the barriers, so it is destroyed before them.
        TildeProtocol line;
        line.setMaster("/dio/entry~A");
        line.setMaster("/dio/exit~B");
        QSignalSpy wire(&line, SIGNAL(sent(QByteArray)));
        // As a connection row wires an access point's accessGranted().
        QVERIFY(QMetaObject::invokeMethod(&entry, "pass"));
        exit.setInverted(true);
        exit.pulse(20);
        // Each command is wrapped as tilde, address, space, command and carriage return. The exit
        // barrier is inverted and 20 is the fourth step, hence "bd".
        QCOMPARE(joined(wire), QByteArray("~A nj\r~B bd\r"));

        const QByteArray replies("~A ok\r~B e1\r~A ok2\r");
        for (const Split &split : chunkings(replies)) {
            // The spies are new for each split but the line object is shared, so a split must
            // leave no half-read reply behind; the input ends with a carriage return for that
            // reason.
            QSignalSpy atEntry(&entry, &DigitalOutputHEX::received);
            QSignalSpy atExit(&exit, &DigitalOutputHEX::received);
            for (const QByteArray &chunk : split.chunks)
                line.read(chunk);
            // The joined text alone would not tell two replies from the same bytes handed over in
            // more pieces, so the count is checked too.
            QVERIFY2(joined(atEntry) == "okok2" && atEntry.count() == 2, qPrintable(split.name));
            QVERIFY2(joined(atExit) == "e1", qPrintable(split.name));
        }
    }
};

QTEST_MAIN(TestDigitalIO)
#include "tst_digitalio.moc"
