// Receipts in the HRS line protocol over TCP, end to end: a python client
// talks to the service, which prints on the Datecs FP700 against its
// imitated device.
#include "DatecsImitator.h"
#include "FPReceipt.h"
#include "HRSFiscalService.h"
#include "HrsRequest.h"
#include "IntakeFixture.h"
#include "Item.h"
#include "LogCapture.h"
#include "PythonClient.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

const QString client = QStringLiteral("tests/intake/intake_client.py");

QByteArray request(const QStringList &header, const QStringList &records = {})
{
    QByteArray bytes = header.join(QChar(0x1C)).toLocal8Bit();
    for (const QString &record : records)
        bytes += "\n" + record.toLocal8Bit();
    return bytes + '\x04';
}

// A receipt of cashier 7 "Aa Bb": 2 × Kafa for 10.00 at group 1 less 1.50,
// paid in cash as a whole.
const QStringList saleRecords{"M|10|Kafa|||2|10|40", "D||||||-1.50", "$|1|Gotovina||0", "=|kraj"};

QByteArray check(const QStringList &records = saleRecords)
{
    return request({"", "", "Check", "7", "Bb", "Aa"}, records);
}

QString send(const QByteArray &bytes)
{
    return QStringLiteral("send:") + QString::fromLatin1(bytes.toHex());
}

QString answer(int code, const QString &message)
{
    return QStringLiteral("hrs %1 \"%2\"").arg(code).arg(message);
}

struct Service {
    explicit Service(const QString &acceptList = QStringLiteral("127.0.0.1"))
    {
        hrs.setObjectName(QStringLiteral("HRS"));
        hrs.setPort(0);
        hrs.setAcceptList(acceptList);
        hrs.setPrinter(QStringLiteral("/fp"));
    }
    QString port() const { return QString::number(hrs.port()); }
    HRSFiscalService hrs;
};

} // namespace

class TestHrsService : public QObject
{
    Q_OBJECT

private slots:
    // The base of the services keeps a path only when it names a fiscal
    // printer; the service listens on 5197 until its port is set, and moves
    // when the setting changes.
    void printerPathAndPort()
    {
        INTAKE_FIXTURE(fixture);
        QObject notAPrinter;
        Object::registerObject(QStringLiteral("/notfp"), &notAPrinter);
        HRSFiscalService hrs;
        QCOMPARE(hrs.port(), 5197);
        QSignalSpy changed(&hrs, &FiscalService::printerChanged);
        LogCapture log;
        hrs.setPrinter(QStringLiteral("/fp"));
        hrs.setPrinter(QStringLiteral("/fp"));
        hrs.setPrinter(QStringLiteral("/notfp"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(hrs.printer(), QStringLiteral("/fp"));
        QVERIFY(log.contains(QtCriticalMsg, "Nije Fiskalni stampac"));
        QVERIFY(!hrs.printReceipt(nullptr));

        hrs.setPort(0);
        QVERIFY(hrs.port() > 0);
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const int free = probe.serverPort();
        probe.close();
        hrs.setPort(free);
        QCOMPARE(hrs.port(), free);
    }

    void taxGroupOfMask_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<int>("group");
        QTest::newRow("80") << "80" << 0;
        QTest::newRow("40") << "40" << 1;
        QTest::newRow("10") << "10" << 3;
        QTest::newRow("01") << "01" << 7;
        QTest::newRow("highest bit counts") << "03" << 6;
        QTest::newRow("bit 7 with others") << "C1" << 0;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("no number") << "zz" << 0;
    }

    void taxGroupOfMask()
    {
        QFETCH(QString, mask);
        QFETCH(int, group);
        QCOMPARE(HrsRequest::taxGroupOfMask(mask), group);
    }

    // A check is answered once printed; the device sells at the unit price
    // (amount ÷ quantity) and holds the item at that price under the tax
    // row of its group. The request arrives in two pieces.
    void printsACheck()
    {
        INTAKE_FIXTURE(fixture);
        Service service;
        const QByteArray bytes = check();
        PythonClient python(client, {"tcp", service.port(), send(bytes.left(20)), "sleep:200", send(bytes.mid(20)),
                                     "recvhrs"});
        QCOMPARE(python.lines(2).value(1), answer(0, "OK"));
        QCOMPARE(python.finish(), 0);
        QCOMPARE(fixture.sales(), QStringList{"10#5.00*2.000;-1.50"});
        QCOMPARE(fixture.device().items.value(10).price, qint64(500));
        QCOMPARE(fixture.device().items.value(10).group, QByteArray("B"));
        QCOMPARE(fixture.item(10)->value("tax_id").toInt(), 12);
        const FPReceipt *receipt = service.hrs.receipt();
        QCOMPARE(receipt->user.id, 7);
        QCOMPARE(receipt->user.name, QStringLiteral("Aa Bb"));
        QCOMPARE(receipt->user.username, QStringLiteral("aa.bb"));
        QCOMPARE(receipt->fiscalId(), 1001);
    }

    // Requests other than a check are answered at once, in order, also
    // when they arrive in one segment.
    void otherRequestsAnsweredAtOnce()
    {
        INTAKE_FIXTURE(fixture);
        Service service;
        const QByteArray all = request({"File", "racun.txt", "120"}) + request({"", "", "Sign In", "", "x", "y"})
                               + request({"", "", "Test"}) + request({"", "", "Print"}) + request({"", "", "Nesto"});
        PythonClient python(client, {"tcp", service.port(), send(all), "recvhrs", "recvhrs", "recvhrs", "recvhrs",
                                     "recvhrs"});
        QCOMPARE(python.lines(6).mid(1), (QStringList{answer(0, "OK"), answer(0, "OK"), answer(0, "OK"),
                                                      answer(1, "PRINT COMMAND NOT IMPLEMENTED"),
                                                      answer(1, "\\nUnknown message\\n")}));
        QCOMPARE(python.finish(), 0);
    }

    // Each refused check is answered once, with its reason, and prints
    // nothing; the test request after it is answered as its own.
    void refusals_data()
    {
        QTest::addColumn<QString>("acceptList");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("deviceRefuses");
        QTest::addColumn<QString>("expected");
        const QString list = "127.0.0.1";
        QTest::newRow("no accept list") << "" << "/fp" << check() << false
                                        << answer(1, "Pristup nije dozvoljen: lista dozvoljenih adresa nije podesena");
        QTest::newRow("no printer") << list << "" << check() << false << answer(1, "Fiscal printer not set");
        QTest::newRow("short header") << list << "/fp" << request({"", "", "Check"}, saleRecords) << false
                                      << answer(1, "Neispravno zaglavlje zahtjeva");
        QTest::newRow("quantity 0") << list << "/fp" << check({"M|10|Kafa|||0|10|40"}) << false
                                    << answer(1, "Kolicina artikla je 0: M|10|Kafa|||0|10|40");
        QTest::newRow("short sale") << list << "/fp" << check({"M|10|Kafa"}) << false
                                    << answer(1, "Nepotpun zapis stavke: M|10|Kafa");
        QTest::newRow("discount first") << list << "/fp" << check({"D||||||1", "M|10|Kafa|||1|2|40"}) << false
                                        << answer(1, "Popust bez stavke");
        QTest::newRow("group without tax") << list << "/fp" << check({"M|10|Kafa|||1|2|10"}) << false
                                           << answer(1, "Poreska grupa 3 nije podesena");
        QTest::newRow("underpaid") << list << "/fp" << check({"M|10|Kafa|||1|2|40", "$|1|Gotovina||1"}) << false
                                   << answer(1, "Nedovoljno placanje 1 za iznos 2");
        QTest::newRow("device refuses") << list << "/fp" << check() << true << QString();
    }

    void refusals()
    {
        QFETCH(QString, acceptList);
        QFETCH(QString, printer);
        QFETCH(QByteArray, request);
        QFETCH(bool, deviceRefuses);
        QFETCH(QString, expected);
        INTAKE_FIXTURE(fixture);
        if (deviceRefuses)
            fixture.refuseNextReceipt();
        HRSFiscalService hrs;
        hrs.setPort(0);
        hrs.setAcceptList(acceptList);
        hrs.setPrinter(printer);
        PythonClient python(client, {"tcp", QString::number(hrs.port()), send(request), "recvhrs", "sleep:300",
                                     send(::request({"", "", "Test"})), "recvhrs"});
        const QStringList lines = python.lines(3);
        QCOMPARE(python.finish(), 0);
        if (deviceRefuses) {
            QVERIFY2(lines.value(1).startsWith("hrs 1 \"") && lines.value(1).size() > 8, qPrintable(lines.value(1)));
        } else {
            QCOMPARE(lines.value(1), expected);
            QCOMPARE(fixture.device().requestsOf('4').size(), 0);
        }
        QCOMPARE(lines.value(2), answer(0, "OK"));
        QCOMPARE(fixture.printed(), 0);
    }

    // A second check while the first is with the printer is answered as
    // busy and changes nothing; the first is answered as printed.
    void busyWhileInFlight()
    {
        INTAKE_FIXTURE(fixture);
        Service service;
        PythonClient python(client, {"tcp", service.port(), send(check() + check()), "recvhrs", "recvhrs"});
        QCOMPARE(python.lines(3).mid(1), (QStringList{answer(1, "PRINTER IS BUSY, TRY AGAIN LATER"), answer(0, "OK")}));
        QCOMPARE(python.finish(), 0);
        QCOMPARE(fixture.printed(), 1);
        QCOMPARE(fixture.sales().size(), 1);
    }

    // The list comes with the settings, and a client may connect before
    // them. Once the list is set without it, that client is disconnected:
    // a check it sent just before is never printed, and it no longer holds
    // the one connection, so a listed client then connects and prints.
    void clientConnectedBeforeTheList()
    {
        INTAKE_FIXTURE(fixture);
        Service service{QString()};
        LogCapture log;
        QTcpSocket early;
        early.connectToHost(QHostAddress::LocalHost, quint16(service.hrs.port()));
        QVERIFY(early.waitForConnected(5000));
        QTRY_VERIFY(log.contains("Connection accepted"));
        early.write(check());
        const QByteArray noList =
            HrsRequest::answer(1, QStringLiteral("Pristup nije dozvoljen: lista dozvoljenih adresa nije podesena"));
        QTRY_COMPARE(early.bytesAvailable(), qint64(noList.size()));
        QCOMPARE(early.readAll(), noList);

        // Sent, and not yet read by the service when the list arrives.
        early.write(check());
        QVERIFY(early.waitForBytesWritten(5000));
        service.hrs.setAcceptList(QStringLiteral("127.0.0.2"));
        QVERIFY(log.contains(QtCriticalMsg, "Connection refused "));
        QVERIFY(log.contains(QtCriticalMsg, "not in accept list"));
        QTRY_COMPARE(early.state(), QAbstractSocket::UnconnectedState);

        PythonClient listed(client, {"tcp@127.0.0.2", service.port(), send(check()), "recvhrs"});
        QCOMPARE(listed.lines(2).value(1), answer(0, "OK"));
        QCOMPARE(listed.finish(), 0);
        QCOMPARE(fixture.printed(), 1);
        QCOMPARE(fixture.sales(), QStringList{"10#5.00*2.000;-1.50"});
        QVERIFY(!log.contains(QtCriticalMsg, "allready active connection"));
    }

    // One client at a time; a client that leaves before its answer never
    // has it sent to the next one.
    void clientThatLeaves()
    {
        INTAKE_FIXTURE(fixture);
        Service service;
        LogCapture log;
        fixture.printer()->setPaused(true);
        // The first client is the test's own, so it stays exactly as long
        // as the test needs it.
        QTcpSocket first;
        first.connectToHost(QHostAddress::LocalHost, quint16(service.hrs.port()));
        QVERIFY(first.waitForConnected(5000));
        first.write(check());
        QTRY_VERIFY(log.contains("Check received"));
        PythonClient refused(client, {"tcp", service.port(), "recvhrs"});
        QCOMPARE(refused.lines(2).value(1), QStringLiteral("closed"));
        QVERIFY(log.contains(QtCriticalMsg, "Connection refused, there is allready active connection"));
        QCOMPARE(refused.finish(), 0);
        first.abort();
        QTRY_VERIFY(log.contains("Klijent se odjavio"));
        PythonClient next(client, {"tcp", service.port(), "recvhrs:1500", send(request({"", "", "Test"})), "recvhrs"});
        QCOMPARE(next.lines(1).value(0), QStringLiteral("open"));
        QTRY_COMPARE(log.count("Connection accepted"), 2);
        fixture.printer()->setPaused(false);
        QVERIFY(fixture.waitForPrinted(1));
        QCOMPARE(next.lines(3).mid(1), (QStringList{"timeout", answer(0, "OK")}));
        QCOMPARE(next.finish(), 0);
        QVERIFY(log.contains(QtCriticalMsg, "socket disconnected, unable to send error code"));
    }
};

QTEST_MAIN(TestHrsService)
#include "tst_hrsservice.moc"
