// The hotel system's XML bills over HTTP, end to end: python posts to a TCP
// server wired to the adapter, which prints on the Datecs FP700 against its
// imitated device; every reply is read back by xmllint.
#include "DatecsImitator.h"
#include "FPReceipt.h"
#include "FidelioImport.h"
#include "IntakeFixture.h"
#include "LogCapture.h"
#include "PythonClient.h"
#include "TcpServer.h"
#include "TestEnv.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QString client = QStringLiteral("tests/intake/intake_client.py");

QString xpath(const QByteArray &body, const QString &path)
{
    int code = -1;
    const QByteArray out = TestEnv::run(QStringLiteral("xmllint"), {"--xpath", "string(" + path + ")", "-"}, body, &code);
    return code == 0 ? QString::fromUtf8(out).trimmed() : QStringLiteral("xmllint failed");
}

QString status(const QByteArray &body)
{
    return xpath(body, "/FidelioFiscal/response/status");
}

QString errorMessage(const QByteArray &body)
{
    return xpath(body, "/FidelioFiscal/response/errorMessage");
}

QString fiscalNumber(const QByteArray &body)
{
    return xpath(body, "/FidelioFiscal/response/fiscalNumber");
}

// The body of a reply line "http STATUS HEX" of the client.
QByteArray bodyOf(const QString &line)
{
    return QByteArray::fromHex(line.section(' ', 2).toLatin1());
}

// The body of a reply written on the shared channel.
QByteArray bodyOf(const QByteArray &reply)
{
    return reply.mid(reply.indexOf("\r\n\r\n") + 4);
}

struct BillRecord {
    QString cdt, zdco, ddesc, tax, unit, qty, pay;
};

QByteArray bill(const QList<BillRecord> &records)
{
    QString xml = QStringLiteral("<FidelioFiscal><request><INVOICE>1</INVOICE><records>");
    for (const BillRecord &r : records) {
        xml += QStringLiteral("<record><CDT>%1</CDT><ZDCO_ID>%2</ZDCO_ID><DDESC>%3</DDESC><TAX_ID>%4</TAX_ID>"
                              "<UNIT>%5</UNIT><QTY>%6</QTY><PAY>%7</PAY></record>")
                   .arg(r.cdt, r.zdco, r.ddesc, r.tax, r.unit, r.qty, r.pay);
    }
    return (xml + QStringLiteral("</records></request></FidelioFiscal>")).toUtf8();
}

QString post(const QByteArray &body)
{
    return QStringLiteral("post:") + QString::fromLatin1(body.toHex());
}

struct Wired {
    explicit Wired(const QString &acceptList = QStringLiteral("127.0.0.1"))
    {
        fidelio.setObjectName(QStringLiteral("Fidelio"));
        fidelio.setPrinter(QStringLiteral("/fp"));
        server.setObjectName(QStringLiteral("FidelioServer"));
        server.setAcceptList(acceptList);
        server.setPort(0);
        // As the component tables wire them.
        QObject::connect(&server, SIGNAL(receivedFrom(QByteArray,QTcpSocket*)), &fidelio,
                         SLOT(readFrom(QByteArray,QTcpSocket*)));
        QObject::connect(&fidelio, SIGNAL(sentTo(QByteArray,QTcpSocket*)), &server,
                         SLOT(writeTo(QByteArray,QTcpSocket*)));
    }
    QString port() { return QString::number(server.getPort()); }
    TcpServer server;
    FidelioImport fidelio;
};

} // namespace

class TestFidelio : public QObject
{
    Q_OBJECT

private slots:
    // The sample bill: the priced-0 record is dropped, the two equal ones
    // merge, the cash payment covers the total; the answer carries the
    // printer's receipt number.
    void sampleBillOverHttp()
    {
        INTAKE_FIXTURE(fixture);
        Wired wired;
        PythonClient python(client, {"tcp", wired.port(), post(FidelioImport::sampleRequest().toUtf8()), "recvhttp"});
        const QString line = python.lines(2).value(1);
        QCOMPARE(python.finish(), 0);
        QVERIFY2(line.startsWith("http 200 "), qPrintable(line));
        const QByteArray body = bodyOf(line);
        QVERIFY(body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><FidelioFiscal>"));
        QCOMPARE(status(body), QStringLiteral("OK"));
        QCOMPARE(fiscalNumber(body), QStringLiteral("1001"));
        QCOMPARE(fixture.sales(), (QStringList{"138#50.00*1.000", "132#15.00*1.000", "1037#5.60*1.000",
                                               "1036#30.00*1.000", "105#60.00*2.000", "137#12.00*1.000"}));
        QCOMPARE(fixture.device().items.value(105).group, QByteArray("C"));
        QCOMPARE(fixture.device().items.value(1037).group, QByteArray("A"));
        QCOMPARE(fixture.device().dayTotal, qint64(23260));
    }

    // testRead() prints the sample too; its reply, the whole HTTP answer,
    // goes out on the shared channel.
    void testReadOnTheSharedChannel()
    {
        INTAKE_FIXTURE(fixture);
        FidelioImport fidelio;
        fidelio.setPrinter(QStringLiteral("/fp"));
        QSignalSpy sent(&fidelio, &FiscalImport::sent);
        fidelio.testRead();
        QTRY_COMPARE(sent.count(), 1);
        const QByteArray reply = sent.first().first().toByteArray();
        const QByteArray body = bodyOf(reply);
        QCOMPARE(reply.left(reply.indexOf("\r\n\r\n") + 4),
                 "HTTP/1.1 200 OK\r\nContent-Disposition: attachment; filename=response.xml;\r\nContent-Length: "
                     + QByteArray::number(body.size())
                     + "\r\nKeep-Alive: timeout=5, max=100\r\nContent-Type: application/xml\r\n\r\n");
        QCOMPARE(fiscalNumber(body), QStringLiteral("1001"));
    }

    // Every refusal is a "Greska" reply with its reason, escaped so that
    // the reply stays XML; nothing reaches the device. A bill of 0 is not
    // reported as printed.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<bool>("deviceRefuses");
        QTest::addColumn<QString>("error");
        const BillRecord kafa{"1", "10", "Kafa", "1", "2.00", "1", ""};
        const BillRecord cash{"5", "0", "", "", "", "", "2.00"};
        QTest::newRow("record kind 3") << bill({kafa, {"3", "", "", "", "", "", ""}}) << true << false
                                       << "Nepoznata vrsta zapisa CDT = 3";
        QTest::newRow("kind text to escape") << bill({{"&lt;&amp;&gt;", "", "", "", "", "", ""}}) << true << false
                                             << "Nepoznata vrsta zapisa CDT = <&>";
        QTest::newRow("payment code -1") << bill({kafa, {"5", "-1", "", "", "", "", "2"}}) << true << false
                                         << "Nepoznata vrsta placanja -1";
        QTest::newRow("payment kind without a type") << bill({kafa, {"5", "6", "", "", "", "", "2"}}) << true << false
                                                     << "Nije podesena vrsta placanja za fiskalni tip 6";
        QTest::newRow("half a cent short") << bill({{"1", "10", "Kafa", "1", "100", "1", ""}, {"5", "0", "", "", "", "", "99.995"}})
                                           << true << false << "Nedovoljan iznos placanja 99.995 za racun od 100";
        QTest::newRow("total 0") << bill({{"1", "10", "Kafa", "1", "0", "1", ""}, {"5", "0", "", "", "", "", "0"}}) << true
                                 << false << "Iznos na racunu je 0, nepotrebna stampa racuna";
        QTest::newRow("quantity 0") << bill({{"1", "10", "Kafa", "1", "2", "0", ""}, cash}) << true << false
                                    << "Kolicina artikla je 0: 110Kafa120";
        QTest::newRow("group without tax") << bill({{"1", "10", "Kafa", "5", "2", "1", ""}, cash}) << true << false
                                           << "Poreska grupa 5 nije podesena";
        QTest::newRow("no printer") << bill({kafa, cash}) << false << false << "Nije dodijeljen fiskalni stampac";
        QTest::newRow("broken XML") << QByteArray("<FidelioFiscal><request><records>") << true << false
                                    << "Neispravan XML dokument, Red: 1, Kolona: ";
        QTest::newRow("device refuses") << bill({kafa, cash}) << true << true << QString();
    }

    void refusals()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, bound);
        QFETCH(bool, deviceRefuses);
        QFETCH(QString, error);
        INTAKE_FIXTURE(fixture);
        if (deviceRefuses)
            fixture.refuseNextReceipt();
        FidelioImport fidelio;
        if (bound)
            fidelio.setPrinter(QStringLiteral("/fp"));
        QSignalSpy sent(&fidelio, &FiscalImport::sent);
        fidelio.read(request);
        QTRY_COMPARE(sent.count(), 1);
        const QByteArray body = bodyOf(sent.first().first().toByteArray());
        QCOMPARE(status(body), QStringLiteral("Greska"));
        QCOMPARE(fiscalNumber(body), QString());
        if (deviceRefuses) {
            QVERIFY(!errorMessage(body).isEmpty());
            QCOMPARE(errorMessage(body), fixture.printer()->lastError());
        } else {
            QVERIFY2(errorMessage(body).startsWith(error), qPrintable(errorMessage(body)));
            QVERIFY(fixture.device().requestsOf('4').isEmpty());
        }
        QCOMPARE(fixture.printed(), 0);
        QCOMPARE(fidelio.lastError(), QString());
    }

    // Bytes without the document get no reply; a request in two pieces is
    // put together and printed.
    void piecesAndStrangers()
    {
        INTAKE_FIXTURE(fixture);
        Wired wired;
        LogCapture log;
        const QByteArray sample = FidelioImport::sampleRequest().toUtf8();
        PythonClient python(client, {"tcp", wired.port(), post("no bill here"), "postsplit:120:" + sample.toHex(),
                                     "recvhttp"});
        const QString line = python.lines(2).value(1);
        QCOMPARE(python.finish(), 0);
        QCOMPARE(status(bodyOf(line)), QStringLiteral("OK"));
        QVERIFY(log.contains(QtWarningMsg, "Request empty"));
        QCOMPARE(fixture.printed(), 1);
    }

    // While one bill is with the printer another client's bill is refused
    // as busy, and each answer reaches the client that asked; a client
    // that leaves before its answer loses only its own answer.
    void answersGoToTheAskingClient()
    {
        INTAKE_FIXTURE(fixture);
        Wired wired;
        LogCapture log;
        fixture.printer()->setPaused(true);
        const QByteArray sample = FidelioImport::sampleRequest().toUtf8();
        PythonClient first(client, {"tcp", wired.port(), post(sample), "recvhttp"});
        QTRY_VERIFY(wired.fidelio.inFlight());
        PythonClient second(client, {"tcp", wired.port(), post(sample), "recvhttp"});
        const QByteArray refused = bodyOf(second.lines(2).value(1));
        QCOMPARE(errorMessage(refused), QStringLiteral("Interfejs je zauzet..."));
        fixture.printer()->setPaused(false);
        const QByteArray printed = bodyOf(first.lines(2).value(1));
        QCOMPARE(status(printed), QStringLiteral("OK"));
        QCOMPARE(fiscalNumber(printed), QStringLiteral("1001"));
        QCOMPARE(first.finish(), 0);
        QCOMPARE(second.finish(), 0);

        // The printer ends its receipt after the answer went out; a bill
        // that came while it is still at work would be refused as busy, so
        // the device is held again only once the printer is idle.
        QTRY_VERIFY(!wired.fidelio.busy() && !wired.fidelio.inFlight());
        fixture.printer()->setPaused(true);
        PythonClient leaving(client, {"tcp", wired.port(), post(sample), "sleep:200", "close"});
        QTRY_VERIFY(wired.fidelio.inFlight());
        QCOMPARE(leaving.finish(), 0);
        fixture.printer()->setPaused(false);
        QVERIFY(fixture.waitForPrinted(2));
        QTRY_VERIFY(log.contains(QtCriticalMsg, "Klijent se odjavio, odgovor nije poslat"));
    }

    // A hotel payment code is mapped to a fiscal payment kind, the last
    // mapping of a code counting; a negative code needs one.
    void mappedPaymentCodes()
    {
        INTAKE_FIXTURE(fixture);
        FidelioImport fidelio;
        fidelio.setPrinter(QStringLiteral("/fp"));
        fidelio.addPayment(-1, 3);
        fidelio.addPayment(-1, 2);
        QSignalSpy sent(&fidelio, &FiscalImport::sent);
        fidelio.read(bill({{"1", "10", "Kafa", "1", "2.00", "1", ""}, {"5", "-1", "", "", "", "", "2.00"}}));
        QTRY_COMPARE(sent.count(), 1);
        QCOMPARE(status(bodyOf(sent.first().first().toByteArray())), QStringLiteral("OK"));
        const QList<DatecsImitator::Request> payments = fixture.device().requestsOf('5');
        QCOMPARE(payments.size(), 1);
        // A cheque is the device's payment "C".
        QVERIFY2(payments.first().data.endsWith("C2.00"), payments.first().data.constData());
    }

    // A server open to every address is not a source the adapter prints for.
    void sourceWithoutAcceptList()
    {
        INTAKE_FIXTURE(fixture);
        Wired wired{QString()};
        PythonClient python(client, {"tcp", wired.port(), post(FidelioImport::sampleRequest().toUtf8()), "recvhttp"});
        const QByteArray body = bodyOf(python.lines(2).value(1));
        QCOMPARE(python.finish(), 0);
        QCOMPARE(errorMessage(body), QStringLiteral("Pristup nije dozvoljen: izvor zahtjeva nema listu dozvoljenih adresa"));
        QCOMPARE(fixture.printed(), 0);
    }
};

QTEST_MAIN(TestFidelio)
#include "tst_fidelio.moc"
