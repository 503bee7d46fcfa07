// The ticket printer component: settings and their signals, state, the
// drawer, the test ticket, and where its bytes go (a port, or a printer
// queue named by localPrinter), down to a real CUPS queue.
#include "CupsQueue.h"
#include "FakePrinterBackend.h"
#include "LogCapture.h"
#include "PrinterPort.h"
#include "SpyBytes.h"
#include "TcpSocket.h"
#include "TicketPrinter.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// A port that only records what it was given.
class Recorder : public QObject
{
    Q_OBJECT

public:
    // Writes are appended one after another, so a comparison covers everything the port has
    // received since it was created.
    QByteArray bytes;

public slots:
    // This has to be a slot with exactly this signature, because the tests connect it by text and
    // Qt looks the name up at run time.
    qint64 write(const QByteArray &data)
    {
        bytes += data;
        return data.size();
    }
};

} // namespace

// Each test makes its own printer and watches its signals. Bytes leave in one of two ways: through
// the signal sent, to whatever is connected, or as a job to the queue named by localPrinter. The
// tests use a recorder, a fake spooler, CUPS or a TCP socket as the far end.
class TestTicketPrinter : public QObject
{
    Q_OBJECT

private slots:
    // Every setting stores, signals once, and is silent when unchanged.
    void settings_data()
    {
        // The rows name the properties as text, so a single test body can cover settings of
        // different types through QVariant.
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("initial");
        QTest::addColumn<QVariant>("value");
        // The middle column fixes the defaults, which other tests count on: code page 18 is the 12
        // in the reset command, and 576 dots set the width of the test ticket.
        QTest::newRow("localPrinter") << "localPrinter" << QVariant(QString()) << QVariant(QString("Q"));
        QTest::newRow("textEncoding") << "textEncoding" << QVariant(QString("UTF-8")) << QVariant(QString("IBM852"));
        QTest::newRow("fontB") << "fontB" << QVariant(true) << QVariant(false);
        QTest::newRow("paperWidth") << "paperWidth" << QVariant(80) << QVariant(58);
        QTest::newRow("textWidth") << "textWidth" << QVariant(48) << QVariant(32);
        QTest::newRow("pixelWidth") << "pixelWidth" << QVariant(576) << QVariant(384);
        QTest::newRow("qrSize") << "qrSize" << QVariant(4) << QVariant(6);
        QTest::newRow("qrMode") << "qrMode" << QVariant(0) << QVariant(1);
        QTest::newRow("qrCorrection") << "qrCorrection" << QVariant(49) << QVariant(51);
        QTest::newRow("drawerPin") << "drawerPin" << QVariant(2) << QVariant(5);
        QTest::newRow("codePage") << "codePage" << QVariant(18) << QVariant(0);
        QTest::newRow("imageMode") << "imageMode" << QVariant(27) << QVariant(0);
        QTest::newRow("dpi") << "dpi" << QVariant(203) << QVariant(180);
        QTest::newRow("printMode") << "printMode" << QVariant(0) << QVariant(1);
        QTest::newRow("enabled") << "enabled" << QVariant(true) << QVariant(false);
        QTest::newRow("busy") << "busy" << QVariant(false) << QVariant(true);
    }

    void settings()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, initial);
        QFETCH(QVariant, value);
        TicketPrinter printer;
        // An unknown name gives index -1 and an invalid property, which has no notify signal, so a
        // misspelt row fails at the next check.
        const QMetaProperty meta = printer.metaObject()->property(printer.metaObject()->indexOfProperty(property.toLatin1()));
        QVERIFY(meta.hasNotifySignal());
        QCOMPARE(printer.property(property.toLatin1()), initial);
        QSignalSpy changed(&printer, meta.notifySignal());
        QVERIFY(printer.setProperty(property.toLatin1(), value));
        // Setting the same value a second time is deliberate: it must succeed without another
        // signal, which the count of one below confirms.
        QVERIFY(printer.setProperty(property.toLatin1(), value));
        QCOMPARE(printer.property(property.toLatin1()), value);
        QCOMPARE(changed.count(), 1);
        // Some notify signals carry no argument. Where there is one, it must be the new value.
        if (meta.notifySignal().parameterCount() == 1)
            QCOMPARE(changed.first().first(), value);
    }

    // The class tests by which components are found and wired.
    void answersItsClassTests()
    {
        TicketPrinter printer;
        // The names cover the class itself, the port interface by name and by identifier, and the
        // base class. The check after the loop makes sure that not just any name is accepted.
        for (const char *name : {"TicketPrinter", "PortInterface", "morvanek.PortInterface", "Object"})
            QVERIFY2(Object::answers(&printer, name), name);
        QVERIFY(!Object::answers(&printer, "DocumentPrinter"));
    }

    void enabledSignals()
    {
        TicketPrinter printer;
        QSignalSpy changed(&printer, &TicketPrinter::enabledChanged);
        QSignalSpy on(&printer, &TicketPrinter::enabled);
        QSignalSpy off(&printer, &TicketPrinter::disabled);
        printer.setEnabled(false);
        // Repeats the state already set, so neither changed nor off may count it.
        printer.setEnabled(false);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(off.count(), 1);
        // setDisabled(false) is the same as enabling. It is the second change; disable() and
        // enable() below are the third and fourth, hence the 4 at the end.
        printer.setDisabled(false);
        QVERIFY(printer.isEnabled());
        QCOMPARE(on.count(), 1);
        printer.disable();
        printer.enable();
        QCOMPARE(changed.count(), 4);
    }

    // Busy logs and signals once a change; the name reaches the printer's
    // own signal, which the configuration connects by text.
    void busy()
    {
        TicketPrinter printer;
        printer.setObjectName("tp");
        // Connected by text on purpose, the way the configuration does it, so the test would
        // notice if the signal could no longer be found by name.
        QSignalSpy byName(&printer, SIGNAL(busyChanged(bool)));
        LogCapture log;
        log.setQuiet(true);
        printer.setBusy(true);
        printer.setBusy(true);
        QCOMPARE(byName.count(), 1);
        QCOMPARE(log.count("pocinje stampa"), 1);
        QVERIFY(printer.getBusy());
        // The qualified call reads the state through the base class, which must agree with the
        // printer's own getter.
        QVERIFY(printer.Object::busy());
        printer.setBusy(false);
        QCOMPARE(log.count("zavrsena stampa"), 1);
    }

    void openDrawer_data()
    {
        QTest::addColumn<int>("pin");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("pin 2") << 2 << QByteArray::fromHex("1b703032c8");
        QTest::newRow("pin 5") << 5 << QByteArray::fromHex("1b703132c8");
        // For a pin other than 2 or 5 the command is empty, so nothing is sent and the error is
        // logged.
        QTest::newRow("pin 3") << 3 << QByteArray();
    }

    void openDrawer()
    {
        QFETCH(int, pin);
        QFETCH(QByteArray, sent);
        TicketPrinter printer;
        printer.setDrawerPin(pin);
        // The spy is also the connected receiver. With nothing connected and no queue named,
        // openDrawer would refuse before it came to the pin.
        QSignalSpy spy(&printer, &TicketPrinter::sent);
        LogCapture log;
        log.setQuiet(true);
        printer.openDrawer();
        QCOMPARE(joined(spy), sent);
        // Both sides are booleans: the message has to be there when nothing was sent and must be
        // missing otherwise.
        QCOMPARE(log.contains(QtCriticalMsg, "Nije podešen drawerPin (2 ili 5) za otvaranje fioke"), sent.isEmpty());
    }

    // A printer whose port is left off (nothing wired to `sent`, no queue)
    // cannot open the drawer, and says so; wired, it sends the command.
    void drawerWithoutPortIsRefused()
    {
        TicketPrinter printer;
        LogCapture log;
        log.setQuiet(true);
        printer.openDrawer();
        QCOMPARE(printer.lastError(), QStringLiteral("Štampač nije povezan ni sa jednim portom"));
        // From here on the signal has a receiver, and that is enough for the printer to count as
        // wired.
        QSignalSpy spy(&printer, &TicketPrinter::sent);
        // Cleared so that the last check speaks only of the second attempt.
        printer.setLastError(QString());
        printer.openDrawer();
        QCOMPARE(joined(spy), QByteArray::fromHex("1b703032c8"));
        QVERIFY(printer.lastError().isEmpty());
    }

    void writeCountsWithoutReceiver()
    {
        TicketPrinter printer;
        // Unlike openDrawer, a plain write without a receiver is not refused and returns the full
        // number of bytes.
        QCOMPARE(printer.write("abcd"), qint64(4));
        QSignalSpy received(&printer, &TicketPrinter::received);
        // Data coming back from the device is passed on through the signal received.
        printer.read("xy");
        QCOMPARE(joined(received), QByteArray("xy"));
    }

    // Reset, centre, the test picture as wide as the paper, and the QR
    // code of the product link; no cut. The type does not matter.
    void testTicket()
    {
        TicketPrinter printer;
        // Raster mode puts the picture's width into the command's header, where the test can read
        // it.
        printer.setImageMode(0);
        QSignalSpy spy(&printer, &TicketPrinter::sent);
        printer.testTicket();
        printer.testTicket("anything");
        QCOMPARE(spy.count(), 2);
        const QByteArray first = spy.at(0).at(0).toByteArray();
        QCOMPARE(first, spy.at(1).at(0).toByteArray());
        // Reset takes 2 bytes, the code page 3 and the alignment 3, followed by 4 bytes of the
        // raster command. The width therefore starts at offset 12.
        QVERIFY(first.startsWith(QByteArray::fromHex("1b401b74121b6101") + QByteArray("\x1D\x76\x30\x00", 4)));
        // 576 dots a row: 73 bytes of raster.
        QCOMPARE(first.mid(12, 2), QByteArray::fromHex("4900"));
        // These two bytes begin a cut command, and the test ticket is meant to stay uncut.
        QVERIFY(!first.contains(QByteArray("\x1D\x56", 2)));
    }

    void instanceIsTheFirstPrinter()
    {
        // Made on the heap so that it can be deleted before the second printer, which shows what
        // instance() returns afterwards.
        auto *first = new TicketPrinter;
        TicketPrinter second;
        // An older printer that is still alive keeps its place as the instance, and then the order
        // can't be tested.
        if (TicketPrinter::instance() != first)
            QSKIP("an earlier printer of this process is still alive");
        QCOMPARE(TicketPrinter::instance(), first);
        delete first;
        // The second printer does not move up when the first is deleted; the instance becomes
        // null.
        QVERIFY(TicketPrinter::instance() == nullptr);
    }

    // The queue is chosen when writing: a named queue takes the bytes as
    // one raw job named "Ticket"; clearing the name brings back the port,
    // whose connection was never cut.
    void localPrinterRouting()
    {
        TicketPrinter printer;
        // The pointer is kept so that the jobs can be read later. Nothing in the test deletes the
        // backend.
        auto *queue = new FakePrinterBackend;
        printer.setSpoolerBackend(queue);
        Recorder port;
        Recorder monitor;
        // Two receivers are connected before the queue is named, so the checks below can tell a
        // port that is bypassed from one that was never connected.
        connect(&printer, SIGNAL(sent(QByteArray)), &port, SLOT(write(QByteArray)));
        connect(&printer, SIGNAL(sent(QByteArray)), &monitor, SLOT(write(QByteArray)));
        QSignalSpy completed(&printer, &TicketPrinter::ticketCompleted);
        QSignalSpy localChanged(&printer, &TicketPrinter::localPrinterChanged);

        printer.setLocalPrinter("Ticket");
        printer.setLocalPrinter("Ticket");
        QCOMPARE(localChanged.count(), 1);
        QCOMPARE(printer.write("one"), qint64(3));
        // The drawer command takes the same way as any write, so it arrives as the second job.
        printer.openDrawer();
        QCOMPARE(queue->jobs.size(), 2);
        QCOMPARE(queue->jobs.at(0).data, QByteArray("one"));
        QCOMPARE(queue->jobs.at(0).documentName, QString("Ticket"));
        QCOMPARE(queue->jobs.at(0).dataType, QString("RAW"));
        QVERIFY(queue->jobs.at(1).finished);
        QCOMPARE(completed.count(), 2);
        // While a queue is named, the signal's receivers get nothing, although they are still
        // connected.
        QVERIFY(port.bytes.isEmpty());

        // An empty name switches back to the signal. Both receivers get "two" without a new
        // connection, and the number of jobs stays at 2.
        printer.setLocalPrinter(QString());
        printer.write("two");
        QCOMPARE(port.bytes, QByteArray("two"));
        QCOMPARE(monitor.bytes, QByteArray("two"));
        QCOMPARE(queue->jobs.size(), 2);
    }

    void rawPrintFailures_data()
    {
        // failAt names the step at which the fake spooler refuses. It is empty in the first row,
        // where the unknown queue name makes opening fail by itself.
        QTest::addColumn<QString>("failAt");
        QTest::addColumn<QString>("queueName");
        QTest::addColumn<bool>("openFailed");
        QTest::newRow("unknown queue") << "" << "Nema" << true;
        QTest::newRow("refused document") << "startDoc" << "Ticket" << false;
        QTest::newRow("refused data") << "write" << "Ticket" << false;
    }

    void rawPrintFailures()
    {
        QFETCH(QString, failAt);
        QFETCH(QString, queueName);
        QFETCH(bool, openFailed);
        TicketPrinter printer;
        auto *queue = new FakePrinterBackend;
        queue->failAt = failAt;
        printer.setSpoolerBackend(queue);
        // The queue name decides whether the job gets past opening: "Ticket" does, "Nema" doesn't.
        printer.setLocalPrinter(queueName);
        QSignalSpy failed(&printer, &TicketPrinter::ticketFailed);
        QSignalSpy completed(&printer, &TicketPrinter::ticketCompleted);
        LogCapture log;
        log.setQuiet(true);
        printer.write("x");
        // Each refused job must end in exactly one ticketFailed and no ticketCompleted, whichever
        // step refused it.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(completed.count(), 0);
        QVERIFY(log.contains(QtCriticalMsg, "WINDOWS ERROR"));
        // The message about opening may appear only in the row where opening failed, so the log
        // tells the steps apart.
        QCOMPARE(log.contains(QtDebugMsg, "OpenPrinter failed"), openFailed);
        // The one waiting on the printer (the drawer entry) reads why.
        QVERIFY2(printer.lastError().contains(QStringLiteral("nije primio podatke")), qPrintable(printer.lastError()));
    }

    void partlyTakenJobFails()
    {
        TicketPrinter printer;
        auto *queue = new FakePrinterBackend;
        // The spooler accepts two of the five bytes. A short write counts as a failure, and the
        // log gives the rest: 5 - 2 = 3.
        queue->takeAtMost = 2;
        printer.setSpoolerBackend(queue);
        printer.setLocalPrinter("Ticket");
        QSignalSpy failed(&printer, &TicketPrinter::ticketFailed);
        LogCapture log;
        log.setQuiet(true);
        printer.write("12345");
        QCOMPARE(failed.count(), 1);
        // The doubled spaces belong to the logged text, so the search text has to keep them.
        QVERIFY(log.contains(QtCriticalMsg, "Stampacu NIJE predato  3  od  5  podataka"));
    }

    // The real spooler layer with a queue no server knows.
    void cupsUnknownQueueFails()
    {
        TicketPrinter printer;
        // No fake backend is set here, so the name goes to the platform's own spooler.
        printer.setLocalPrinter("pelkari-no-such-queue");
        QSignalSpy failed(&printer, &TicketPrinter::ticketFailed);
        LogCapture log;
        log.setQuiet(true);
        printer.write("x");
        QCOMPARE(failed.count(), 1);
    }

    // A whole ticket reaches the paper unchanged: through the printer-queue
    // port and through the printer's own queue to a CUPS raw queue whose
    // backend writes a file, or, without cupsd, through a loopback TCP port.
    void printsToARealQueue()
    {
        TicketPrinter printer;
        printer.setImageMode(0);
        // The last three bytes before the cut are zero, ff and escape. They show that the data is
        // carried as binary, since anything treating it as text would stop at the zero or change
        // the others. The length 3 keeps the literal from ending at the zero.
        QByteArray ticket = printer.cmdReset() + printer.cmdAlign(Qt::AlignCenter) + printer.cmdBold()
            + printer.cmdText("PARKING\n") + printer.cmdBold(false) + printer.cmdQRCode("https://pelkari.me/t/7")
            + QByteArray("\x00\xFF\x1B", 3) + printer.cmdCut(true);

        CupsQueue cups;
        if (cups.isValid()) {
            PrinterPort port;
            port.setAddress(cups.queue());
            // First way: the printer's signal feeds a PrinterPort, which passes the bytes on to
            // the queue.
            connect(&printer, SIGNAL(sent(QByteArray)), &port, SLOT(write(QByteArray)));
            QSignalSpy portSent(&port, &Port::sent);
            printer.write(ticket);
            QCOMPARE(portSent.count(), 1);
            QVERIFY(cups.waitForPrinted(ticket.size()));
            QCOMPARE(cups.printed(), ticket);

            QSignalSpy completed(&printer, &TicketPrinter::ticketCompleted);
            // Second way: with the queue named, the printer hands over the job itself. The port is
            // still connected but gets nothing, so the paper holds two tickets and not three.
            printer.setLocalPrinter(cups.queue());
            printer.write(ticket);
            QCOMPARE(completed.count(), 1);
            // The printed output adds up over both jobs, so this waits for twice the size.
            QVERIFY(cups.waitForPrinted(2 * ticket.size()));
            QCOMPARE(cups.printed(), ticket + ticket);
            return;
        }

        qWarning() << "no CUPS queue (" << cups.whyNot() << "): printing over loopback TCP";
        QTcpServer server;
        // Port 0 lets the system pick a free port, and the socket is then given the number that
        // was chosen.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        TcpSocket socket;
        socket.setAddress("127.0.0.1");
        socket.setPort(server.serverPort());
        connect(&printer, SIGNAL(sent(QByteArray)), &socket, SLOT(write(QByteArray)));
        // The socket has to be started before the write, since it is the printer's only way out
        // here.
        socket.start();
        printer.write(ticket);
        QVERIFY(server.waitForNewConnection(10000));
        QTcpSocket *peer = server.nextPendingConnection();
        QByteArray got;
        // TCP may deliver the ticket in pieces, so each try adds what has arrived so far. The
        // event loop runs between the tries, which lets the socket send and the peer receive.
        QTRY_VERIFY_WITH_TIMEOUT((got += peer->readAll()).size() >= ticket.size(), 10000);
        QCOMPARE(got, ticket);
    }
};

// The moc file below covers both classes with Q_OBJECT in this source file, Recorder included;
// without it their slots could not be found.
QTEST_MAIN(TestTicketPrinter)
#include "tst_ticketprinter.moc"
