// The dispenser controller protocol against imitated dispensers: packets
// built here as a dispenser sends them (each also fed in random chunks),
// the acknowledgements and messages the controller answers with, the
// right to speak, the echo of its own bytes, and bounds on every buffer.
#include "LogCapture.h"
#include "Neksan.h"
#include "Splits.h"
#include "SpyBytes.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

char markerOf(int channel)
{
    return char(0x2F + channel);
}

// A control byte from a dispenser: its marker, then the byte.
QByteArray control(int channel, uchar byte)
{
    return QByteArray().append(markerOf(channel)).append(char(byte));
}

// A packet as a dispenser puts it on the line: every byte after the
// channel marker, each packet byte followed by a filler pair, the check
// byte last. Each digit goes out with its complement in the high nibble.
QByteArray packet(int channel, const QList<int> &digits, int sumError = 0)
{
    QByteArray line;
    const auto put = [&line, channel](uchar byte) { line.append(markerOf(channel)).append(char(byte)); };
    uchar sum = 0;
    put(0x02);
    put(0xFF);
    for (const int digit : digits) {
        const uchar byte = uchar(((15 - digit) << 4) | digit);
        put(byte);
        put(0xFF);
        sum = uchar(sum + byte);
    }
    put(0x03);
    put(0xFF);
    sum = uchar(sum + 0x03);
    put(uchar(sum + sumError));
    return line;
}

QList<int> lifted(int nozzle) { return {0, 2, 15, 0, 12, nozzle}; }
const QList<int> pricesSet{0, 2, 15, 0, 6};
QList<int> pumpOn(int nozzle) { return {0, 2, 15, 0, 14, nozzle}; }
const QList<int> blocked{0, 2, 15, 0, 4};

// A dispensing total: litres 12.34 and amount 18.51, units first.
QList<int> total(int sequence, int flags = 0)
{
    return {0, 3, 0, 0, 4, 3, 2, 1, 0, 1, 5, 8, 1, 0, 0, sequence, 1, flags};
}

QByteArray ackFrom(int channel)
{
    return QByteArray().append(markerOf(channel)).append('\x06').append(markerOf(channel)).append('\x06');
}

const QByteArray blockMessage = QByteArray::fromHex("02c3b40ff0f003");
const QByteArray lowPrices = QByteArray::fromHex(
    "02c3e10f" "f0f0f0f0f0f0f0f0f0f0" "d269f0f0b469f0f0f0f0" "f0f0f0f0f0f0"
    "8769f0f0f0f08769e1d2f0b4f0f0f0f0d2d269f0f0e1f003");
const QByteArray highPrices = QByteArray::fromHex(
    "02c3e10f" "f0f0f0f0f0f0f0f0f0f0" "d269f0f0b469f0f0a569" "f0f0f0f0f0f0"
    "8769f0f0f0f08769e1d2" "c3b4f0f0f0f0d2a569f0f0b4f0d269f0f0e103");

void feed(Neksan &controller, const QByteArray &line)
{
    for (const Split &split : randomSplits(line, 1, uint(line.size())))
        for (const QByteArray &chunk : split.chunks)
            controller.read(chunk);
}

} // namespace

class TestDispenserController : public QObject
{
    Q_OBJECT

private slots:
    void outgoingMessages()
    {
        QCOMPARE(lowPrices.size(), 54);
        QCOMPARE(highPrices.size(), 59);
        Neksan controller;
        QSignalSpy sent(&controller, SIGNAL(sent(QByteArray)));
        controller.block(2);
        QCOMPARE(controller.pendingMessage(2), blockMessage);
        QVERIFY(controller.sendPrices(1));
        QCOMPARE(controller.pendingMessage(1), lowPrices);
        QVERIFY(controller.sendPrices(3));
        QCOMPARE(controller.pendingMessage(3), highPrices);
        QVERIFY(controller.sendPrices(6));
        QCOMPARE(controller.pendingMessage(6), highPrices);
        QCOMPARE(sent.count(), 0);

        // framed for the line: every byte after the marker, fillers between,
        // the sum of the bytes after 0x02 last
        controller.sendData(2);
        QCOMPARE(joined(sent), QByteArray::fromHex("31ff3102" "31ff31c3" "31ff31b4" "31ff310f" "31ff31f0"
                                                   "31ff31f0" "31ff3103" "31ff3169"));
        QVERIFY(controller.waitingForAck(2));
    }

    void packets_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("pending"); // on the packet's channel
        QTest::addColumn<QString>("message");

        QTest::newRow("nozzle lifted, dispenser 1") << packet(1, lifted(2)) << ackFrom(1) << lowPrices
                                                    << " Podignut Pistolj-2 na TA-1";
        QTest::newRow("nozzle lifted, dispenser 4") << packet(4, lifted(1)) << ackFrom(4) << highPrices
                                                    << " Podignut Pistolj-1 na TA-4";
        QTest::newRow("prices set") << packet(2, pricesSet) << ackFrom(2) << QByteArray()
                                    << " Postavljene Cijene na TA-2";
        QTest::newRow("pump on") << packet(3, pumpOn(1)) << ackFrom(3) << QByteArray()
                                 << " Ukljucena Pumpa na TA-3 Ruka-1";
        QTest::newRow("blocked") << packet(5, blocked) << ackFrom(5) << QByteArray() << " Blokiran TA-5";
        QTest::newRow("dispensing total") << packet(6, total(4)) << ackFrom(6) << QByteArray() << "PrikaziPodatke";
        QTest::newRow("multiplexer reset") << packet(1, {}) << QByteArray() << QByteArray() << " KMUX se resetovao";
        QTest::newRow("price echo") << packet(1, {3, 1, 15, 0}) << QByteArray() << QByteArray()
                                    << " Dajem CIJENE ECHO";
        QTest::newRow("block echo") << packet(1, {3, 4, 15, 0, 0}) << QByteArray() << QByteArray()
                                    << " Blokiram TA ECHO";
        QTest::newRow("wrong check byte") << packet(1, lifted(1), 1) << QByteArray() << QByteArray() << "";
        QTest::newRow("short total is not acknowledged")
            << packet(2, {0, 3, 1, 1}) << QByteArray() << QByteArray() << "Nepotpun paket tocenja";
        QTest::newRow("nozzle out of range") << packet(1, lifted(9)) << ackFrom(1) << lowPrices << "Nepoznat pistolj";
        QTest::newRow("bytes of no channel are skipped")
            << QByteArray::fromHex("2e05370520") + packet(2, blocked) << ackFrom(2) << QByteArray() << " Blokiran TA-2";

        QByteArray corrupt = packet(3, blocked);
        // a data byte whose nibbles are no complement, the sum kept right
        QCOMPARE(uchar(corrupt.at(9)), uchar(0xD2));
        corrupt[9] = char(0x13);
        corrupt[corrupt.size() - 1] = char(uchar(corrupt.at(corrupt.size() - 1)) - 0xD2 + 0x13);
        QTest::newRow("corrupt data byte") << corrupt << QByteArray() << QByteArray()
                                           << " Paket je korumpiran, ne potvrdjujem takav prijem";
    }

    void packets()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, pending);
        QFETCH(QString, message);

        const int channel = uchar(line.at(line.size() - 2)) - 0x2F;
        for (const Split &split : QList<Split>{{"whole", {line}}} + randomSplits(line, 6, 3)) {
            Neksan controller;
            controller.setObjectName("neksan");
            QSignalSpy sent(&controller, SIGNAL(sent(QByteArray)));
            LogCapture log;
            log.setQuiet(true);
            for (const QByteArray &chunk : split.chunks)
                controller.read(chunk);
            QVERIFY2(joined(sent) == answer, qPrintable(split.name + " " + joined(sent).toHex()));
            QCOMPARE(controller.pendingMessage(channel), pending);
            if (message.isEmpty())
                QVERIFY2(log.count(QtWarningMsg, "") + log.count(QtCriticalMsg, "") == 0, qPrintable(log.dump()));
            else
                QVERIFY2(log.contains(message), qPrintable(split.name + log.dump()));
        }
    }

    void dispensingFollowsTheNozzle()
    {
        Neksan controller;
        LogCapture log;
        log.setQuiet(true);
        feed(controller, packet(2, lifted(3)));
        QVERIFY(controller.nozzle(2, 2).lifted);
        QVERIFY(!controller.nozzle(2, 2).pricesSet);
        feed(controller, packet(2, pricesSet));
        QVERIFY(controller.nozzle(2, 2).pricesSet);
        feed(controller, packet(2, pumpOn(3)));
        QVERIFY(controller.nozzle(2, 2).pumping);
        // other channels keep their own marks
        QVERIFY(!controller.nozzle(1, 2).lifted);

        feed(controller, packet(2, total(7)));
        const Neksan::Nozzle after = controller.nozzle(2, 2);
        QVERIFY(!after.lifted && !after.pricesSet && !after.pumping);
        QCOMPARE(controller.lastSequence(2), 7);
        // the channel's events since the last total: the packets and the answers
        QVERIFY2(log.contains(QtDebugMsg, "PrikaziPodatke \"AA 3C FF 06 AA 96 FF 06 AA 1E FF 06 AA C3 FF 06\""),
                 qPrintable(log.dump()));

        feed(controller, packet(2, lifted(1)));
        feed(controller, packet(2, blocked));
        QVERIFY(!controller.nozzle(2, 0).lifted);
    }

    void totalsCountOnce()
    {
        Neksan controller;
        QSignalSpy sent(&controller, SIGNAL(sent(QByteArray)));
        LogCapture log;
        log.setQuiet(true);
        feed(controller, packet(1, total(5)));
        feed(controller, packet(1, total(5)));
        QCOMPARE(log.count(" Ponovljeno Tocenje"), 1);
        QCOMPARE(log.count("PrikaziPodatke"), 1);
        // both are acknowledged, so the dispenser stops sending
        QCOMPARE(joined(sent), ackFrom(1) + ackFrom(1));

        // not dispensed: logged, and the next total counts whatever its sequence
        feed(controller, packet(1, total(6, 1)));
        QCOMPARE(log.count("Nije izvrseno tocenje"), 1);
        QCOMPARE(controller.lastSequence(1), 16);
        feed(controller, packet(1, total(6)));
        QCOMPARE(log.count("PrikaziPodatke"), 3);
        QCOMPARE(log.count(" Ponovljeno Tocenje"), 1);
        QVERIFY(controller.saveCount(1)); // the same total again is a repeat
        QCOMPARE(log.count(" Ponovljeno Tocenje"), 2);
    }

    void rightToSpeakAndEcho()
    {
        Neksan controller;
        controller.setObjectName("neksan");
        QSignalSpy sent(&controller, SIGNAL(sent(QByteArray)));
        LogCapture log;
        log.setQuiet(true);

        // fifteen requests give nothing, the sixteenth the line
        for (int i = 0; i < 15; ++i)
            feed(controller, control(3, 0x05));
        QCOMPARE(sent.count(), 0);
        feed(controller, control(3, 0x05));
        QCOMPARE(joined(sent), QByteArray::fromHex("32113211"));

        // the grant heard back twice is its echo, not the dispenser's grant
        controller.sendPrices(3);
        feed(controller, QByteArray::fromHex("32113211"));
        QCOMPARE(log.count(" Dajem rijec ECHO"), 2);
        QCOMPARE(sent.count(), 1);

        // the dispenser answers, then gives the line back: the prices go out
        feed(controller, packet(3, pricesSet));
        QCOMPARE(joined(sent), QByteArray::fromHex("32113211") + ackFrom(3));
        feed(controller, ackFrom(3));
        QCOMPARE(log.count(" Dajem Potvrdu ECHO"), 2);
        sent.clear();
        feed(controller, control(3, 0x11));
        const QByteArray framed = joined(sent);
        QCOMPARE(framed.size(), 4 * highPrices.size() + 4);
        QCOMPARE(framed.left(8), QByteArray::fromHex("32ff320232ff32c3"));
        QVERIFY(controller.waitingForAck(3));

        // its own message heard back, then the dispenser's acknowledgement
        feed(controller, framed);
        QCOMPARE(log.count(" Dajem CIJENE ECHO"), 1);
        QCOMPARE(controller.pendingMessage(3), highPrices);
        feed(controller, control(3, 0x06));
        QVERIFY(!controller.waitingForAck(3));
        QVERIFY(controller.pendingMessage(3).isEmpty());
        // a later grant finds nothing to send
        sent.clear();
        feed(controller, control(3, 0x11));
        QCOMPARE(sent.count(), 0);
    }

    void ownBytesHeardAtOnce()
    {
        // a line that hands the controller its own bytes before write returns
        Neksan controller;
        connect(&controller, &Neksan::sent, &controller, &Neksan::read);
        QSignalSpy sent(&controller, SIGNAL(sent(QByteArray)));
        LogCapture log;
        log.setQuiet(true);
        controller.sendPrices(2);
        controller.giveLine(2);
        controller.ack(2);
        QCOMPARE(log.count(" Dajem rijec ECHO"), 2);
        QCOMPARE(log.count(" Dajem Potvrdu ECHO"), 2);
        // the echo of the grant is no grant: the prices still wait
        QCOMPARE(sent.count(), 2);
        QVERIFY(!controller.waitingForAck(2));
    }

    void channelsInterleave()
    {
        // two dispensers' packets, pair by pair, on one line
        const QByteArray one = packet(1, lifted(1));
        const QByteArray two = packet(2, blocked);
        QByteArray line;
        for (int i = 0; i < qMax(one.size(), two.size()); i += 2)
            line += one.mid(i, 2) + two.mid(i, 2);
        Neksan controller;
        QSignalSpy sent(&controller, SIGNAL(sent(QByteArray)));
        LogCapture log;
        log.setQuiet(true);
        feed(controller, line);
        QVERIFY(controller.nozzle(1, 0).lifted);
        QCOMPARE(log.count(" Blokiran TA-2"), 1);
        QCOMPARE(sent.count(), 2);
    }

    void buffersAreBounded()
    {
        Neksan controller;
        QSignalSpy sent(&controller, SIGNAL(sent(QByteArray)));
        LogCapture log;
        log.setQuiet(true);

        // a packet that never ends is dropped as it passes the bound
        QList<int> endless;
        for (int i = 0; i < 3 * NeksanLine::maxPacketSize; ++i)
            endless << i % 10;
        feed(controller, packet(4, endless));
        QCOMPARE(log.count(QtWarningMsg, "Predugacak paket odbacen"), 1);
        QCOMPARE(sent.count(), 0);
        feed(controller, packet(4, blocked));
        QCOMPARE(joined(sent), ackFrom(4));

        // thousands of events wrap the log instead of running past it
        for (int i = 0; i < 700; ++i)
            feed(controller, control(5, 0x05));
        feed(controller, packet(5, total(1)));
        QVERIFY(log.contains(QtDebugMsg, "PrikaziPodatke"));

        // slots called with a channel the line has no room for
        log.clear();
        sent.clear();
        controller.giveLine(9);
        controller.ack(0);
        controller.sendChar(0x06, 7);
        controller.sendData(200);
        controller.processData(8);
        controller.block(255);
        QVERIFY(!controller.sendPrices(7));
        QVERIFY(controller.saveCount(-1));
        controller.nextEvent(250, 'x');
        QCOMPARE(sent.count(), 0);
        QCOMPARE(log.count(QtWarningMsg, "Nepostojeci kanal TA"), 9);
    }
};

QTEST_GUILESS_MAIN(TestDispenserController)
#include "tst_dispensercontroller.moc"
