// The older packet port on each transport (serial through the fake line,
// TCP and UDP on loopback, a program) and the concentrator that shares one
// port among eight virtual channels.
#include "CPort.h"
#include "CommunicationDevice.h"
#include "FakeSerialBackend.h"
#include "Koncentrator.h"
#include "KoncentratorFr.h"
#include "LogCapture.h"
#include "PortFr.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

namespace {

// Flattens the first argument of each recorded emission into one list, so a test can compare a
// whole sequence of packets, with its order and boundaries, in a single check.
QList<QByteArray> packets(const QSignalSpy &spy)
{
    QList<QByteArray> all;
    for (const auto &args : spy)
        all.append(args.at(0).toByteArray());
    return all;
}

// Binding to port 0 lets the system choose an unused number. The probe socket is destroyed on
// return, which releases the number for the port under test to bind. The number is only known to
// be free at that moment, not reserved.
quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

// A master and slaves on virtual ports; records which slave delivered what, in order.
struct Mux {
    // The ports are declared before the concentrator and the spy because members are built in this
    // order and destroyed in reverse: the spy needs a live master when it is built, and the
    // concentrator goes away before the ports it was given.
    CPort master;
    CPort slaves[Koncentrator::channelCount];
    Koncentrator koncentrator;
    // One entry per StigaoPaket from a slave, as channel and bytes. Keeping a single list for all
    // slaves is what lets a test check the order between channels.
    QList<QPair<int, QByteArray>> delivered;
    QSignalSpy masterSent{&master, &CPort::PoslatPaket};

    // Only the listed channels get a slave. The others stay empty, so a test can address a valid
    // channel that has no port behind it.
    explicit Mux(const QList<int> &channels)
    {
        // The description comes first because the concentrator's warnings begin with it, and the
        // tests look for the "MUX" prefix.
        koncentrator.setOpis("MUX");
        koncentrator.setMaster(&master);
        for (int channel : channels) {
            slaves[channel].setOpis(QString("S%1").arg(channel));
            koncentrator.setSlave(&slaves[channel], channel);
            // The concentrator is the context object of the connection, so Qt drops the connection
            // when the concentrator is destroyed. The channel is captured by value because the
            // loop variable changes.
            QObject::connect(&slaves[channel], &CPort::StigaoPaket, &koncentrator,
                             [this, channel](QByteArray bytes) { delivered.append({channel, bytes}); });
        }
    }
    // Plays the part of a transport: it puts the bytes into the master's receive buffer and has
    // them processed as one packet, without the master ever being opened. Deliveries are complete
    // when it returns, so callers check them without waiting.
    void feed(const QByteArray &bytes)
    {
        master.appendReceived(bytes);
        master.ObradiPaket();
    }
};

// Keeps each receive() call as a separate entry, so a test sees how many times a peer was called
// as well as what it got.
class Recorder : public CommunicationDevice
{
public:
    void receive(const QByteArray &bytes) override { got.append(bytes); }
    QList<QByteArray> got;
};

} // namespace

class TestLegacyPort : public QObject
{
    Q_OBJECT

private slots:
    void serialBytesAreOnePacketEach()
    {
        CPort port;
        port.setVrsta(CPort::Serial);
        port.setAdresa("COM7");
        port.setBaud(38400);
        // The test keeps this pointer after handing the fake to the port, to push input and read
        // back what was written. It does not delete the fake itself.
        auto *line = new FakeSerialBackend;
        port.setBackend(line);
        QSignalSpy received(&port, &CPort::StigaoPaket);
        QSignalSpy sent(&port, &CPort::PoslatPaket);
        port.Otvori();
        QVERIFY(port.isOpen());
        QCOMPARE(line->lastSettings().address, QString("COM7"));
        QCOMPARE(line->lastSettings().baudRate, 38400);

        // A single RxChar event carrying two bytes must still give two packets, "A" and "B". They
        // come from the reader's thread, so the count is awaited, not checked at once.
        line->push(SerialBackend::RxChar, "AB");
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(packets(received), (QList<QByteArray>{"A", "B"}));
        QVERIFY(port.rxTime().isValid());

        // Echo sends each received packet back from the reader's own thread.
        port.setEhoRx(true);
        line->push(SerialBackend::RxChar, "C");
        QTRY_COMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).toByteArray(), QByteArray("C"));
        port.PosaljiPaket(QByteArray("xy"));
        // The echoed "C" is on the line before the "xy" sent by the caller, so both ways of
        // sending end in the same output and keep their order.
        QTRY_COMPARE(line->written(), QByteArray("Cxy"));

        port.Zatvori();
        QVERIFY(!port.isOpen());
        // Checked without waiting: the reader thread must already have ended by the time Zatvori()
        // returns.
        QVERIFY(port.isFinished());
    }

    // Each row makes one step of opening the line fail and gives the warning that step must log,
    // so a failed open can be told apart by its text.
    void serialOpenFailuresNameTheStep_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("message");
        QTest::newRow("device") << int(SerialBackend::OpenDevice) << "CreateFile greska ";
        QTest::newRow("state") << int(SerialBackend::GetState) << "GetCommState greska ";
        QTest::newRow("set") << int(SerialBackend::SetState) << "SetCommState greska ";
        QTest::newRow("mask") << int(SerialBackend::SetMask) << "SetCommMask greska ";
        QTest::newRow("timeouts") << int(SerialBackend::SetTimeouts) << "SetCommTimeouts greska ";
    }

    void serialOpenFailuresNameTheStep()
    {
        QFETCH(int, step);
        QFETCH(QString, message);
        CPort port;
        port.setVrsta(CPort::Serial);
        auto *line = new FakeSerialBackend;
        // The failure has to be armed before Otvori(), because the steps are run inside that call.
        line->failOpenAt(SerialBackend::OpenStep(step));
        port.setBackend(line);
        LogCapture log;
        port.Otvori();
        QVERIFY(!port.isOpen());
        // A failed open must leave no reader thread behind, whichever step it stopped at.
        QVERIFY(!port.isRunning());
        QVERIFY2(log.contains(QtWarningMsg, message), qPrintable(log.dump()));
    }

    void tcpReadsArePackets()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        CPort port;
        port.setOpis("TCP-test");
        port.setVrsta(CPort::Tcp);
        port.setAdresa("127.0.0.1");
        port.setIpPort(server.serverPort());
        QSignalSpy received(&port, &CPort::StigaoPaket);
        QSignalSpy sent(&port, &CPort::PoslatPaket);

        // Not connected yet: nothing goes out, the packet is still reported.
        LogCapture log;
        port.PosaljiPaket(QByteArray("rano"));
        QVERIFY(log.contains(QtWarningMsg, "TCP-test nije otvoren"));
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).toByteArray(), QByteArray("rano"));

        port.Otvori();
        // The test blocks here until the connection reaches the server. The port learns of it
        // through its own events, so isOpen() is awaited separately below.
        QVERIFY(server.waitForNewConnection(5000));
        QTcpSocket *device = server.nextPendingConnection();
        QTRY_VERIFY(port.isOpen());

        device->write("0123456789");
        // The first packet is awaited before the second write. TCP keeps no boundaries between
        // writes, so two quick writes could arrive in one read and count as one packet.
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("0123456789"));
        device->write("abc");
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(received.at(1).at(0).toByteArray(), QByteArray("abc"));

        port.PosaljiPaket(QByteArray("ATZ\r"));
        // Four bytes are A, T, Z and the carriage return: the port sends the packet as given and
        // adds nothing.
        QTRY_COMPARE(device->bytesAvailable(), qint64(4));
        QCOMPARE(device->readAll(), QByteArray("ATZ\r"));

        device->disconnectFromHost();
        // A disconnect by the other side closes the port without a call to Zatvori().
        QTRY_VERIFY(!port.isOpen());
    }

    void udpTakesOnlyTheConfiguredPeer()
    {
        // The port holds its number on every local address: what it sends
        // to 127.0.0.1 comes back to itself, from its configured peer.
        const quint16 number = freeUdpPort();
        CPort port;
        port.setOpis("UDP-test");
        port.setVrsta(CPort::Udp);
        port.setAdresa("127.0.0.1");
        port.setIpPort(number);
        port.Otvori();
        QVERIFY(port.isOpen());
        QSignalSpy received(&port, &CPort::StigaoPaket);

        QUdpSocket device;
        // The device has the configured address but a port number of its own, and its datagrams
        // are still accepted, so the peer is recognised by address and not by port number.
        QVERIFY(device.bind(QHostAddress(QHostAddress::LocalHost), 0));
        device.writeDatagram("12", QHostAddress::LocalHost, number);
        device.writeDatagram("345", QHostAddress::LocalHost, number);
        QTRY_COMPARE(received.count(), 2);
        // Each datagram stays one packet, "12" and "345", even when both are waiting at the same
        // time.
        QCOMPARE(packets(received), (QList<QByteArray>{"12", "345"}));

        LogCapture log;
        QUdpSocket foreign;
        QVERIFY(foreign.bind(QHostAddress("127.0.0.2"), 0));
        foreign.writeDatagram("evil", QHostAddress::LocalHost, number);
        // The warning is awaited first because it shows that the foreign datagram has been
        // handled. Checking the unchanged count of 2 any earlier would prove nothing.
        QTRY_VERIFY(log.contains(QtWarningMsg, "127.0.0.2"));
        QCOMPARE(received.count(), 2);

        port.PosaljiPaket(QByteArray("eho"));
        QTRY_COMPARE(received.count(), 3);
        QCOMPARE(received.at(2).at(0).toByteArray(), QByteArray("eho"));

        // A second port on the same number cannot bind and stays closed.
        CPort second;
        second.setVrsta(CPort::Udp);
        second.setIpPort(number);
        second.Otvori();
        QVERIFY(!second.isOpen());
    }

    // A virtual port opens with no device behind it, while the parallel kind and the undefined
    // number 7 stay closed.
    void kindsWithoutTransport_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("opens");
        QTest::newRow("virtual") << int(CPort::Virtual) << true;
        QTest::newRow("parallel") << int(CPort::Parallel) << false;
        QTest::newRow("unknown") << 7 << false;
    }

    void kindsWithoutTransport()
    {
        QFETCH(int, kind);
        QFETCH(bool, opens);
        CPort port;
        port.setVrsta(kind);
        port.Otvori();
        QCOMPARE(port.isOpen(), opens);
        QSignalSpy sent(&port, &CPort::PoslatPaket);
        port.PosaljiZnak('x');
        // The character is reported as a one-byte packet and the transmit time is set in every
        // row, also for the kinds that did not open.
        QCOMPARE(packets(sent), QList<QByteArray>{"x"});
        QVERIFY(port.txTime().isValid());
    }

    void virtualPortLogsAndEchoes()
    {
        CPort port;
        port.setOpis("V");
        QSignalSpy received(&port, &CPort::StigaoPaket);
        QSignalSpy sent(&port, &CPort::PoslatPaket);
        // Processing an empty buffer still emits StigaoPaket, with an empty packet, so receivers
        // must cope with zero bytes.
        port.ObradiPaket();
        QCOMPARE(packets(received), QList<QByteArray>{QByteArray()});

        port.setLogRx(true);
        port.setLogTx(true);
        port.setEhoRx(true);
        LogCapture log;
        port.appendReceived("\n");
        port.ObradiPaket();
        QCOMPARE(received.count(), 2);
        // Processing takes the bytes out of the buffer. If they stayed, the next ObradiPaket()
        // would deliver them a second time.
        QVERIFY(port.receiveBuffer().isEmpty());
        QCOMPARE(packets(sent), QList<QByteArray>{"\n"});
        // Virtual packets are not logged on receipt; the echo is, in upper case.
        QVERIFY2(log.contains(QtWarningMsg, "V > 0A"), qPrintable(log.dump()));
    }

    void receivedBytesAreLoggedInLowerCase()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        CPort port;
        port.setOpis("T");
        port.setVrsta(CPort::Tcp);
        port.setAdresa("127.0.0.1");
        port.setIpPort(server.serverPort());
        port.setLogRx(true);
        QSignalSpy received(&port, &CPort::StigaoPaket);
        port.Otvori();
        QVERIFY(server.waitForNewConnection(5000));
        LogCapture log;
        server.nextPendingConnection()->write("\n\xAB");
        QTRY_COMPARE(received.count(), 1);
        // The bytes 0x0A and 0xAB appear as "0aab": two digits each, no separator, with "<"
        // marking the direction of receipt.
        QVERIFY2(log.contains(QtWarningMsg, "T < 0aab"), qPrintable(log.dump()));
    }

    void programOutputIsOnePacketWithoutNuls()
    {
        CPort port;
        // The script sleeps before it writes, so the program is still running when Otvori()
        // returns and the check for zero packets means something. It then writes three bytes, a,
        // NUL and b, which must arrive as "ab".
        port.setVrsta(CPort::Program);
        // The argument line is split at blanks, so the script has none.
        port.setProgram("python3", "-c __import__('time').sleep(0.3);__import__('sys').stdout.buffer.write(b'a\\0b')");
        QSignalSpy received(&port, &CPort::StigaoPaket);
        QSignalSpy sent(&port, &CPort::PoslatPaket);
        port.Otvori();
        // The caller is not held while the program runs.
        QCOMPARE(received.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 10000);
        QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("ab"));
        // The port is not open once the program's output has been delivered, yet a later
        // PosaljiPaket() is still reported through PoslatPaket.
        QVERIFY(!port.isOpen());
        port.PosaljiPaket(QByteArray("nista"));
        QCOMPARE(sent.count(), 1);
    }

    void programComesFromConfigurationOnly()
    {
        CPort port;
        port.setVrsta(CPort::Program);
        // If the description were run as a program with the address as its argument, touch would
        // create this file. Its absence is the evidence that nothing ran.
        port.setOpis("touch");
        port.setAdresa(QDir::temp().filePath("legacyport-never"));
        LogCapture log;
        port.Otvori();
        // The description and address are no program: nothing was started.
        QVERIFY(log.contains(QtWarningMsg, "Nije zadat program porta"));
        QVERIFY(!QFile::exists(QDir::temp().filePath("legacyport-never")));
    }

    // Each row gives the master packets fed one after another, then the expected deliveries as
    // parallel lists of channel and bytes, and the warnings that must be logged.
    void concentratorSortsChannels_data()
    {
        QTest::addColumn<QList<QByteArray>>("input");
        QTest::addColumn<QList<int>>("channels");
        QTest::addColumn<QList<QByteArray>>("bytes");
        QTest::addColumn<QStringList>("logged");
        using B = QList<QByteArray>;
        QTest::newRow("one channel") << B{"~1AB"} << QList<int>{1} << B{"AB"} << QStringList();
        QTest::newRow("two channels in order") << B{"~1A~2B"} << QList<int>{1, 2} << B{"A", "B"} << QStringList();
        QTest::newRow("selection carries over") << B{"~1A", "C"} << QList<int>{1, 1} << B{"A", "C"} << QStringList();
        QTest::newRow("doubled tilde") << B{"~3x~~"} << QList<int>{3} << B{"x~"} << QStringList();
        // The pending tilde is remembered between packets: "~" ends the first and the "2" that
        // opens the next completes the selection, so only "X" is delivered.
        QTest::newRow("tilde at packet end") << B{"~", "2X"} << QList<int>{2} << B{"X"} << QStringList();
        // "a" goes to channel 1, "~9" is refused, and "b" and "c" are dropped because nothing is
        // selected. "~1" selects the channel again and "d" joins "a", so the slave gets one
        // delivery, "ad". The codes are hexadecimal: 39 is "9", 62 is "b" and 63 is "c".
        QTest::newRow("unknown channel") << B{"~1a~9bc~1d"} << QList<int>{1} << B{"ad"}
                                         << QStringList{"MUX nepoznat kanal 39", "MUX nije odabran kanal za znak 62",
                                                        "MUX nije odabran kanal za znak 63"};
        // Channel 4 is valid but has no slave in this setup, so "Z" is lost with a warning and "q"
        // still arrives. The 52 is the decimal code of "4", unlike the hexadecimal codes in the
        // other messages.
        QTest::newRow("no slave") << B{"~4Z~1q"} << QList<int>{1} << B{"q"}
                                  << QStringList{"MUX neije definisan slave port 52"};
        QTest::newRow("nothing selected") << B{"A"} << QList<int>{} << B{}
                                          << QStringList{"MUX nije odabran kanal za znak 41"};
    }

    void concentratorSortsChannels()
    {
        QFETCH(QList<QByteArray>, input);
        QFETCH(QList<int>, channels);
        QFETCH(QList<QByteArray>, bytes);
        QFETCH(QStringList, logged);
        // One concentrator takes all packets of the row, because the selected channel and a
        // pending tilde must last from one packet to the next.
        Mux mux({1, 2, 3});
        LogCapture log;
        for (const QByteArray &packet : input)
            mux.feed(packet);
        QList<int> gotChannels;
        QList<QByteArray> gotBytes;
        for (const auto &entry : mux.delivered) {
            gotChannels.append(entry.first);
            gotBytes.append(entry.second);
        }
        QCOMPARE(gotChannels, channels);
        QCOMPARE(gotBytes, bytes);
        for (const QString &line : logged)
            QVERIFY2(log.contains(QtWarningMsg, line), qPrintable(log.dump()));
    }

    void concentratorFramesSlavePackets()
    {
        Mux mux({1, 5});
        mux.slaves[5].PosaljiPaket(QByteArray("A~B"));
        mux.slaves[1].PosaljiPaket(QByteArray("c"));
        mux.slaves[1].PosaljiPaket(QByteArray("d"));
        // Each slave packet gets its own mark, even when the same slave sends twice in a row
        // ("~1c", "~1d"). A tilde in the data is doubled, so "A~B" on channel 5 becomes "~5A~~B".
        QCOMPARE(packets(mux.masterSent), (QList<QByteArray>{"~5A~~B", "~1c", "~1d"}));

        LogCapture log;
        // Valid channels run from 0 to 7, so 8 is the first one past the end. It is refused with a
        // warning, and slave(8) returns null.
        mux.koncentrator.setSlave(&mux.slaves[2], 8);
        QVERIFY(log.contains(QtWarningMsg, "MUX nepostojeci kanal za port "));
        QVERIFY(!mux.koncentrator.slave(8));
        mux.koncentrator.setSlave(nullptr, 2);
        QVERIFY(log.contains(QtWarningMsg, "MUX dodijeljen nepostojeci port"));
        mux.koncentrator.setMaster(nullptr);
        QVERIFY(log.contains(QtWarningMsg, "MUXdodijeljen nepostojeci port"));
        // A null master is refused and the earlier one stays in place.
        QCOMPARE(mux.koncentrator.master(), &mux.master);

        // Without a master nothing is sent.
        Koncentrator bare;
        CPort slave;
        bare.setSlave(&slave, 0);
        slave.PosaljiPaket(QByteArray("x"));
        QCOMPARE(mux.masterSent.count(), 3);
    }

    void concentratorFrameShowsItsPorts()
    {
        Mux mux({0, 6});
        mux.master.setOpis("glavni");
        KoncentratorFr frame;
        frame.setKoncentrator(&mux.koncentrator);
        QCOMPARE(frame.opisLabel()->text(), QString("MUX"));
        QCOMPARE(frame.masterFrame()->port(), &mux.master);
        QCOMPARE(frame.slaveFrame(6)->port(), &mux.slaves[6]);
        // Channel 3 was given no slave, so its frame has no port and shows the placeholder once
        // Prikazi() has run.
        QVERIFY(!frame.slaveFrame(3)->port());
        frame.Prikazi();
        QCOMPARE(frame.slaveFrame(3)->opisLabel()->text(), QString("<font color='black'> --- </font>"));
        QVERIFY(frame.masterFrame()->opisLabel()->text().contains("glavni"));
    }

    void communicationDeviceHandsBytesToPeers()
    {
        Recorder a, b, c;
        a.attach(&b);
        a.attach(&c);
        // Attaching the same peer twice must not double its deliveries: "x" reaches b once, and a
        // single detach() is enough to stop "y".
        a.attach(&b);
        a.send("x");
        a.detach(&b);
        a.send("y");
        QCOMPARE(b.got, QList<QByteArray>{"x"});
        QCOMPARE(c.got, (QList<QByteArray>{"x", "y"}));
    }
};

// QTEST_MAIN creates a QApplication when Qt Widgets is in use, which the frame test needs. The
// test class is declared in a source file, so its moc output has to be included below.
QTEST_MAIN(TestLegacyPort)
#include "tst_legacyport.moc"
