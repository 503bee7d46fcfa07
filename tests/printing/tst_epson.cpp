// The parking entrance printer against an imitated printer: status first,
// the ticket only after a ready answer, completion on the answer to GS r 1,
// failure on any other status or on the five-second time-out.
#include "Epson.h"
#include "LogCapture.h"
#include "SpyBytes.h"

#include <QSignalSpy>
#include <QSqlField>
#include <QSqlRecord>
#include <QtTest>

namespace {

const QByteArray statusRequest = QByteArray::fromHex("100401");
const QByteArray printedRequest = QByteArray::fromHex("1d7201");

// One printer with spies on everything it reports.
struct Entrance {
    Epson printer;
    QSignalSpy sent{&printer, &TicketPrinter::sent};
    QSignalSpy completed{&printer, &TicketPrinter::ticketCompleted};
    QSignalSpy failed{&printer, &TicketPrinter::ticketFailed};
    QSignalSpy busy{&printer, SIGNAL(busyChanged(bool))};

    Entrance() { printer.setObjectName("g1-tp"); }

    QByteArray takeSent()
    {
        const QByteArray all = joined(sent);
        sent.clear();
        return all;
    }
};

} // namespace

class TestEpson : public QObject
{
    Q_OBJECT

private slots:
    void writeAsksForStatusFirst()
    {
        Entrance e;
        QCOMPARE(e.printer.write("TICKET"), qint64(6));
        QCOMPARE(e.takeSent(), statusRequest);
        QVERIFY(e.printer.getBusy());
        QVERIFY(e.printer.statusTimer().isActive());
        QVERIFY(e.printer.statusTimer().isSingleShot());
        QCOMPARE(e.printer.statusTimer().interval(), 5000);
    }

    // The whole exchange of one ticket, replies split over several reads.
    void readyStatusPrintsAndAnswerCompletes()
    {
        Entrance e;
        LogCapture log;
        log.setQuiet(true);
        e.printer.write("TICKET");
        e.takeSent();
        e.printer.read(QByteArray::fromHex("16"));
        QCOMPARE(e.takeSent(), QByteArray("TICKET") + printedRequest);
        QVERIFY(log.contains("Stampac online"));
        QVERIFY(log.contains("nastavljam stampu ulaznice"));
        QVERIFY(e.printer.statusTimer().isActive());
        QCOMPARE(e.completed.count(), 0);
        e.printer.read(QByteArray::fromHex("00"));
        QCOMPARE(e.completed.count(), 1);
        QCOMPARE(e.failed.count(), 0);
        QVERIFY(!e.printer.getBusy());
        QVERIFY(!e.printer.statusTimer().isActive());
        QVERIFY(e.printer.pendingTicket().isEmpty());
        QCOMPARE(e.busy.count(), 2);
    }

    void readyWithNothingHeldSendsNothing()
    {
        Entrance e;
        LogCapture log;
        log.setQuiet(true);
        e.printer.read(QByteArray::fromHex("16"));
        QVERIFY(log.contains("Stampac online"));
        QCOMPARE(e.sent.count(), 0);
    }

    // Offline fails at once; the time-out that follows only logs.
    void otherStatusFails()
    {
        Entrance e;
        LogCapture log;
        log.setQuiet(true);
        e.printer.write("TICKET");
        e.printer.read(QByteArray::fromHex("1e"));
        QCOMPARE(e.failed.count(), 1);
        QVERIFY(log.contains(QtCriticalMsg, " nije spreman za rad"));
        QVERIFY(!e.printer.getBusy());
        QVERIFY(e.printer.statusTimer().isActive());
        e.printer.timeout();
        QCOMPARE(log.count(QtCriticalMsg, " timeout"), 1);
        QCOMPARE(e.failed.count(), 1);
        QVERIFY(!log.contains("ponistena ulaznica"));
    }

    // The paper came out but the answer did not: after the time-out the
    // ticket counts as failed.
    void missingAnswerTimesOut()
    {
        Entrance e;
        LogCapture log;
        log.setQuiet(true);
        e.printer.write("TICKET");
        e.printer.read(QByteArray::fromHex("16"));
        e.printer.timeout();
        QCOMPARE(e.failed.count(), 1);
        QCOMPARE(e.completed.count(), 0);
        QVERIFY(log.contains(QtCriticalMsg, " ponistena ulaznica"));
        QVERIFY(!e.printer.getBusy());
    }

    // An automatic status block of four bytes is absorbed; the next
    // answer byte completes.
    void automaticStatusBlockIsAbsorbed()
    {
        Entrance e;
        e.printer.write("TICKET");
        e.printer.read(QByteArray::fromHex("16"));
        e.printer.read(QByteArray::fromHex("10000000"));
        QCOMPARE(e.completed.count(), 0);
        e.printer.read(QByteArray::fromHex("00"));
        QCOMPARE(e.completed.count(), 1);
    }

    void secondWriteReplacesTheFirst()
    {
        Entrance e;
        e.printer.write("FIRST");
        e.printer.write("SECOND");
        e.takeSent();
        e.printer.read(QByteArray::fromHex("16"));
        QCOMPARE(e.takeSent(), QByteArray("SECOND") + printedRequest);
    }

    // Every output takes the same road, the drawer included.
    void drawerWaitsForReady()
    {
        Entrance e;
        e.printer.openDrawer();
        QCOMPARE(e.takeSent(), statusRequest);
        e.printer.read(QByteArray::fromHex("16"));
        QCOMPARE(e.takeSent(), QByteArray::fromHex("1b703032c8") + printedRequest);
        e.printer.read(QByteArray::fromHex("00"));
        QCOMPARE(e.completed.count(), 1);
    }

    void bytesComeBackAsReceived()
    {
        Entrance e;
        QSignalSpy received(&e.printer, &TicketPrinter::received);
        e.printer.read(QByteArray::fromHex("1600"));
        QCOMPARE(joined(received), QByteArray::fromHex("1600"));
    }

    // The parking template: the built-in ticket with its line breaks as
    // blanks and the heading PARKING, stored as the default.
    void parkingTicket()
    {
        Entrance e;
        QSqlRecord row;
        QSqlField id("id", QVariant::Int);
        id.setValue(5);
        row.append(id);
        QSqlField date("issue_date", QVariant::String);
        date.setValue("03.03.2024 14:05");
        row.append(date);
        e.printer.printTicket(row);
        e.takeSent();
        e.printer.read(QByteArray::fromHex("16"));
        const QByteArray w(24, ' ');
        const QByteArray n(12, ' ');
        const QByteArray expected = QByteArray::fromHex("1b21281b6131") + "PARKING" + w + QByteArray::fromHex("1b2102")
            + "Adresa" + w + "Ulaznica 5" + n + "03.03.2024 14:05" + n + "CUVATI DO IZLAZA" + n
            + "NEPOSJEDOVANJE POVLACI KAZNU" + n + QByteArray::fromHex("1d7c041d77031d68c01d4800") + n
            + QByteArray::fromHex("1d6b04") + "5" + QByteArray(1, '\0') + QByteArray::fromHex("1b2101") + n
            + "Ne odgovaramo za stete na vozilima" + w + QByteArray::fromHex("1d564202") + printedRequest;
        QCOMPARE(e.takeSent(), expected);
    }
};

QTEST_MAIN(TestEpson)
#include "tst_epson.moc"
