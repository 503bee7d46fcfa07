// The programmable controller's mirror: the model marks channels as not
// reported, each message kind sets its string, and a message cut by the
// line is not put back together.
#include "GenericPLC.h"

#include <QSignalSpy>
#include <QtTest>

// Each test builds its own controller, so no state passes from one row to the next. The
// table-driven tests bring it to a known state first and attach their spies afterwards, so the
// counts cover just the step under test.
class TestGenericPLC : public QObject
{
    Q_OBJECT

private slots:
    void modelMarksChannels_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("inputs");
        QTest::addColumn<QString>("outputs");
        QTest::addColumn<int>("inputSignals");
        QTest::addColumn<int>("outputSignals");

        // start: model 1:1, inputs "1", outputs "0"
        QTest::newRow("both counts") << "1:1" << "4:2" << "????" << "??" << 1 << 1;
        // Without a colon the whole text is the input count: "3" gives three question marks, while
        // the outputs keep the "0" set before and send no signal.
        QTest::newRow("no colon resets inputs only") << "1:1" << "3" << "???" << "0" << 1 << 0;
        // An empty count means no channels. The inputs go from "1" to an empty string, which is
        // still a change and is signalled once.
        QTest::newRow("empty input count") << "1:1" << ":2" << "" << "??" << 1 << 1;
        // "x" and "-3" both count as zero channels, so both strings are emptied instead of keeping
        // their old values.
        QTest::newRow("not a number, negative") << "1:1" << "x:-3" << "" << "" << 1 << 1;
        QTest::newRow("further parts ignored") << "1:1" << "2:1:9" << "??" << "?" << 1 << 1;
        // Setting an equal model is no change: "1" and "0" survive instead of turning back into
        // question marks.
        QTest::newRow("same model again") << "4:2" << "4:2" << "1" << "0" << 0 << 0;
    }

    void modelMarksChannels()
    {
        QFETCH(QString, before);
        QFETCH(QString, model);
        QFETCH(QString, inputs);
        QFETCH(QString, outputs);
        QFETCH(int, inputSignals);
        QFETCH(int, outputSignals);

        GenericPLC plc;
        // The model has to go in before the channel values, since setting it overwrites them with
        // question marks.
        plc.setModel(before);
        plc.setDigitalInput("1");
        plc.setDigitalOutput("0");
        QSignalSpy modelSpy(&plc, &GenericPLC::modelChanged);
        QSignalSpy inputSpy(&plc, &GenericPLC::digitalInputChanged);
        QSignalSpy outputSpy(&plc, &GenericPLC::digitalOutputChanged);
        plc.setModel(model);
        QCOMPARE(plc.model(), model);
        QCOMPARE(plc.digitalInput(), inputs);
        QCOMPARE(plc.digitalOutput(), outputs);
        QCOMPARE(inputSpy.count(), inputSignals);
        QCOMPARE(outputSpy.count(), outputSignals);
        QCOMPARE(modelSpy.count(), model == before ? 0 : 1);
        // Rows that expect no signal leave the spy empty, and last() on an empty list is not
        // allowed.
        if (inputSignals)
            QCOMPARE(inputSpy.last().at(0).toString(), inputs);
    }

    void readAppliesMessages_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QString>("inputs");
        QTest::addColumn<QString>("outputs");
        QTest::addColumn<int>("inputSignals");
        QTest::addColumn<int>("outputSignals");

        // start: model 4:2
        QTest::newRow("both kinds in one chunk") << QList<QByteArray>{"u0110i10"} << "0110" << "10" << 1 << 1;
        // The letter picks the string: "u" sets the inputs, "i" the outputs. Four states are taken
        // although the model has two outputs, so the length is not held to the model.
        QTest::newRow("one message") << QList<QByteArray>{"i0101"} << "????" << "0101" << 0 << 1;
        // "i01" is applied at once. The next chunk begins with "01" and no letter, so those two
        // are skipped and "u11" sets the inputs; the outputs stay "01", not "0101".
        QTest::newRow("cut message: second piece ignored")
            << QList<QByteArray>{"i01", "01u11"} << "11" << "01" << 1 << 1;
        QTest::newRow("no letter: other kind") << QList<QByteArray>{"0101"} << "????" << "??" << 0 << 0;
        // "x11" is skipped as a whole. A state runs up to the next lower-case letter, so "A" and
        // "?" belong to it.
        QTest::newRow("unknown kind, upper case inside")
            << QList<QByteArray>{"x11u1A0?"} << "1A0?" << "??" << 1 << 0;
        // The length 4 is given because a plain C string would end at the NUL and the "9" behind
        // it would not be tested.
        QTest::newRow("state ends at NUL") << QList<QByteArray>{QByteArray("i1\0" "9", 4)} << "????" << "1" << 0 << 1;
        QTest::newRow("same state twice") << QList<QByteArray>{"i11", "i11"} << "????" << "11" << 0 << 1;
        QTest::newRow("letter right after kind") << QList<QByteArray>{"ui01"} << "" << "01" << 1 << 1;
        // A lone 0xff is not valid UTF-8 and decodes to the replacement character.
        QTest::newRow("byte above 127") << QList<QByteArray>{"u1\xff"} << QStringLiteral("1\uFFFD") << "??" << 1 << 0;
        QTest::newRow("empty chunk") << QList<QByteArray>{QByteArray()} << "????" << "??" << 0 << 0;
    }

    void readAppliesMessages()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QString, inputs);
        QFETCH(QString, outputs);
        QFETCH(int, inputSignals);
        QFETCH(int, outputSignals);

        GenericPLC plc;
        plc.setModel("4:2");
        QSignalSpy inputSpy(&plc, &GenericPLC::digitalInputChanged);
        QSignalSpy outputSpy(&plc, &GenericPLC::digitalOutputChanged);
        QSignalSpy received(&plc, SIGNAL(received(QByteArray)));
        for (const QByteArray &chunk : chunks)
            plc.read(chunk);
        QCOMPARE(plc.digitalInput(), inputs);
        QCOMPARE(plc.digitalOutput(), outputs);
        QCOMPARE(inputSpy.count(), inputSignals);
        QCOMPARE(outputSpy.count(), outputSignals);
        // every chunk comes out whole, after it was applied
        QCOMPARE(received.count(), chunks.size());
        for (int i = 0; i < chunks.size(); ++i)
            QCOMPARE(received.at(i).at(0).toByteArray(), chunks.at(i));
    }

    void receivedFollowsTheChanges()
    {
        GenericPLC plc;
        QStringList order;
        connect(&plc, &GenericPLC::digitalInputChanged, this, [&order] { order << "input"; });
        connect(&plc, &GenericPLC::received, this, [&order] { order << "received"; });
        plc.read("u01");
        QCOMPARE(order, (QStringList{"input", "received"}));
    }

    void writePassesBytesThrough()
    {
        GenericPLC plc;
        QSignalSpy sent(&plc, SIGNAL(sent(QByteArray)));
        // The explicit length keeps the NUL and the byte above 127 in the command. Writing does
        // not touch the mirrored outputs, which is why digitalOutput is still empty at the end.
        const QByteArray bytes("o1\x00\xff", 4);
        plc.write(bytes);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).toByteArray(), bytes);
        QCOMPARE(plc.digitalOutput(), QString());
    }
};

QTEST_GUILESS_MAIN(TestGenericPLC)
#include "tst_genericplc.moc"
