// The hotel point-of-sale system's binary guest checks: the frames and
// replies byte for byte, and a whole check end to end from a python client
// through a TCP server to the Datecs FP700 against its imitated device.
#include "DatecsImitator.h"
#include "FPReceipt.h"
#include "IntakeFixture.h"
#include "Item.h"
#include "LogCapture.h"
#include "MicrosFrame.h"
#include "MicrosImport.h"
#include "Payment.h"
#include "PaymentType.h"
#include "PythonClient.h"
#include "Receipt.h"
#include "ReceiptItemsModel.h"
#include "ReceiptPaymentsModel.h"
#include "Tax.h"
#include "TcpServer.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QString client = QStringLiteral("tests/intake/intake_client.py");

QByteArray bytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// What the adapter wrote on the shared channel for one frame ("" for
// nothing), in hexadecimal.
QByteArray replyTo(MicrosImport &micros, const QByteArray &frame)
{
    QSignalSpy sent(&micros, &FiscalImport::sent);
    micros.read(frame);
    QByteArray all;
    for (const QList<QVariant> &signal : sent)
        all += signal.first().toByteArray();
    return all.toHex(' ');
}

const QList<ReceiptItem> &lines(MicrosImport &micros)
{
    return micros.receipt->itemsModel()->lines();
}

// A failure reply to the opcode, carrying the text.
QByteArray failure(const char *opcode, const QByteArray &text)
{
    return "31 01 01 " + QByteArray(opcode) + " 02 01 02 03 " + QByteArray::number(text.size(), 16).rightJustified(2, '0')
           + ' ' + text.toHex(' ');
}

const char *const header = "00 01 01 03 04 03 31 32 33 00";
const char *const trailer = "00 01 01 06 04 03 31 32 33";
const char *const poll = "47 01 01 06";

} // namespace

class TestMicros : public QObject
{
    Q_OBJECT

private slots:
    void requestsAndReplies()
    {
        INTAKE_FIXTURE(fixture);
        QVERIFY(fixture.db().exec(
            "INSERT INTO item (id, type_id, tax_id, code, name, price) VALUES (900, 1, 12, 'S', 'Servis', 0)"));
        MicrosImport micros;
        micros.setPrinter(QStringLiteral("/fp"));
        micros.setServiceChargeItem(900);

        QCOMPARE(replyTo(micros, bytes("00 01 01 01")), QByteArray("31"));
        QCOMPARE(replyTo(micros, bytes(header)), QByteArray("31 01 01 03 02 01 01"));
        QCOMPARE(micros.receipt->documentId, 123);

        // Tea: item 10, 2 × 1.50, group 0; the same with a field 73 is group 2.
        const QByteArray tea = bytes("00 01 01 04 50 01 01 51 02 31 30 52 03 54 65 61 54 01 32 55 04 31 2E 35 30");
        QCOMPARE(replyTo(micros, tea), QByteArray("31 01 01 04 02 01 01"));
        QCOMPARE(replyTo(micros, bytes("00 01 01 04 50 01 01 51 02 31 31 52 03 54 65 61 54 01 32 55 04 31 2E 35 30 73 00")),
                 QByteArray("31 01 01 04 02 01 01"));
        QCOMPARE(lines(micros).size(), 2);
        QCOMPARE(lines(micros).at(0).itemId(), 10u);
        QCOMPARE(lines(micros).at(0).name(), QStringLiteral("Tea"));
        QCOMPARE(lines(micros).at(0).quantity(), 2.0);
        QCOMPARE(lines(micros).at(0).price(), 1.5);
        QCOMPARE(lines(micros).at(0).tax()->taxGroup(), 0);
        QCOMPARE(lines(micros).at(1).tax()->taxGroup(), 2);

        // Payments of tender 3 (card), the number before or after the kind.
        QCOMPARE(replyTo(micros, bytes("00 01 01 04 50 01 04 51 01 33 56 02 31 30")), QByteArray("31 01 01 04 02 01 01"));
        QCOMPARE(replyTo(micros, bytes("00 01 01 04 51 01 33 50 01 04 56 01 32")), QByteArray("31 01 01 04 02 01 01"));
        const QList<Payment> payments = micros.receipt->paymentsModel()->payments();
        QCOMPARE(payments.size(), 2);
        QCOMPARE(payments.at(0).amount(), 10.0);
        QCOMPARE(payments.at(0).paymentType->fiscalType(), 3);
        QCOMPARE(payments.at(1).paymentType->fiscalType(), 3);

        // A service charge of 2.00 is a line; one of 0 is none.
        QCOMPARE(replyTo(micros, bytes("00 01 01 05 8B 04 32 2E 30 30")), QByteArray("31 01 01 05 02 01 01"));
        QCOMPARE(replyTo(micros, bytes("00 01 01 05 8B 01 30")), QByteArray("31 01 01 05 02 01 01"));
        QCOMPARE(lines(micros).size(), 3);
        QCOMPARE(lines(micros).last().name(), QStringLiteral("Auto Servise Charge"));
        QCOMPARE(lines(micros).last().total(), 2.0);

        // Unknown opcodes and frames too short for one get no answer.
        LogCapture log;
        QCOMPARE(replyTo(micros, bytes("00 01 01 02")), QByteArray());
        QCOMPARE(replyTo(micros, bytes("47 01")), QByteArray());
        QVERIFY(log.contains(QtWarningMsg, "Nepoznat upit"));

        QCOMPARE(replyTo(micros, bytes(poll)), QByteArray("30 01 01 06 02 01 01"));
    }

    // Trailers that cannot go to the printer are answered as failed, with
    // the reason as the reply's text.
    void trailerRefusals_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("printer busy") << "busy" << QByteArray("Interfejs je zauzet");
        QTest::newRow("no printer") << "unbound" << QByteArray("Nije dodijeljen fiskalni stampac");
        QTest::newRow("source open to all")
            << "open source" << QByteArray("Pristup nije dozvoljen: izvor zahtjeva nema listu dozvoljenih adresa");
        QTest::newRow("line of quantity 0") << "quantity 0" << QByteArray("Kolicina artikla je 0: Tea");
    }

    void trailerRefusals()
    {
        QFETCH(QString, situation);
        QFETCH(QByteArray, text);
        INTAKE_FIXTURE(fixture);
        MicrosImport micros;
        if (situation != "unbound")
            micros.setPrinter(QStringLiteral("/fp"));
        QCOMPARE(replyTo(micros, bytes(header)), QByteArray("31 01 01 03 02 01 01"));
        if (situation == "quantity 0")
            QCOMPARE(replyTo(micros, bytes("00 01 01 04 50 01 01 51 02 31 30 52 03 54 65 61 54 01 30 55 01 31")),
                     failure("04", text));
        QCOMPARE(replyTo(micros, bytes("00 01 01 04 50 01 01 51 02 31 30 52 03 54 65 61 55 01 31")),
                 QByteArray("31 01 01 04 02 01 01"));
        if (situation == "busy")
            fixture.printer()->setBusy(true);
        QByteArray answer;
        if (situation == "open source") {
            // Delivered by a server that admits every address.
            TcpServer open;
            QSignalSpy sent(&micros, &FiscalImport::sent);
            QObject::connect(&open, &TcpServer::received, &micros, &MicrosImport::read);
            open.read(bytes(trailer));
            answer = sent.value(0).value(0).toByteArray().toHex(' ');
        } else {
            answer = replyTo(micros, bytes(trailer));
        }
        QCOMPARE(answer, failure("06", text));
        QCOMPARE(micros.checkState, 0);
        QTest::qWait(200);
        QCOMPARE(fixture.printed(), 0);
    }

    // A whole check from python over a TCP server: each reply goes back to
    // the client, polls end with the printer's outcome, and a trailer sent
    // again after printing is answered without a second receipt. A check
    // the device refuses ends in a failed poll with the device's reason.
    void guestCheckEndToEnd()
    {
        INTAKE_FIXTURE(fixture);
        MicrosImport micros;
        micros.setObjectName(QStringLiteral("Micros"));
        micros.setPrinter(QStringLiteral("/fp"));
        TcpServer server;
        server.setAcceptList(QStringLiteral("127.0.0.1"));
        server.setPort(0);
        QObject::connect(&server, SIGNAL(receivedFrom(QByteArray,QTcpSocket*)), &micros,
                         SLOT(readFrom(QByteArray,QTcpSocket*)));
        QObject::connect(&micros, SIGNAL(sentTo(QByteArray,QTcpSocket*)), &server, SLOT(writeTo(QByteArray,QTcpSocket*)));
        const QString port = QString::number(server.getPort());
        auto send = [](const char *hex) { return QStringLiteral("send:") + QString::fromLatin1(bytes(hex).toHex()); };
        // Tea, 2 × 1.50 at group 1 (field 72); cash 3.00.
        const QStringList check{send("00 01 01 01"), "recvn:1", send(header), "recvmicros",
                                send("00 01 01 04 50 01 01 51 02 31 30 52 03 54 65 61 54 01 32 55 04 31 2E 35 30 72 00"),
                                "recvmicros", send("00 01 01 04 50 01 04 51 01 30 56 04 33 2E 30 30"), "recvmicros",
                                send("00 01 01 05 89 01 30"), "recvmicros", send(trailer), "recvmicros",
                                "polluntil:" + QString::fromLatin1(bytes(poll).toHex()), send(trailer), "recvmicros"};
        PythonClient python(client, QStringList{"tcp", port} + check);
        QCOMPARE(python.lines(9).mid(1), (QStringList{"bytes 31", "micros 31010103020101", "micros 31010104020101",
                                                      "micros 31010104020101", "micros 31010105020101",
                                                      "micros 30010106020101", "micros 31010106020101",
                                                      "micros 31010106020101"}));
        QCOMPARE(python.finish(), 0);
        QCOMPARE(fixture.printed(), 1);
        QCOMPARE(fixture.sales(), QStringList{"10#1.50*2.000"});
        QCOMPARE(fixture.device().items.value(10).group, QByteArray("B"));

        fixture.refuseNextReceipt();
        PythonClient refused(client, QStringList{"tcp", port} + check.mid(2, 11));
        const QString failed = refused.lines(7).value(6);
        QCOMPARE(refused.finish(), 0);
        QVERIFY2(failed.startsWith("micros 3101010602010203"), qPrintable(failed));
        QCOMPARE(micros.checkState, -1);
        QCOMPARE(fixture.printed(), 1);
    }

    // While a check is with the printer a new header is refused and the
    // trailer sent again is answered as going on, never printed twice; a
    // client that leaves before the outcome leaves it to the next poll,
    // whoever sends it.
    void checkWithThePrinter()
    {
        INTAKE_FIXTURE(fixture);
        MicrosImport micros;
        micros.setPrinter(QStringLiteral("/fp"));
        TcpServer server;
        server.setAcceptList(QStringLiteral("127.0.0.1"));
        server.setPort(0);
        QObject::connect(&server, SIGNAL(receivedFrom(QByteArray,QTcpSocket*)), &micros,
                         SLOT(readFrom(QByteArray,QTcpSocket*)));
        QObject::connect(&micros, SIGNAL(sentTo(QByteArray,QTcpSocket*)), &server, SLOT(writeTo(QByteArray,QTcpSocket*)));
        const QString port = QString::number(server.getPort());
        auto send = [](const char *hex) { return QStringLiteral("send:") + QString::fromLatin1(bytes(hex).toHex()); };
        fixture.printer()->setPaused(true);
        PythonClient leaving(client, {"tcp", port, send(header), "recvmicros",
                                      send("00 01 01 04 50 01 01 51 02 31 30 52 03 54 65 61 55 04 31 2E 35 30 72 00"),
                                      "recvmicros", send("00 01 01 04 50 01 04 51 01 30 56 01 30"), "recvmicros",
                                      send(trailer), "recvmicros", "close"});
        QCOMPARE(leaving.lines(6).mid(4), (QStringList{"micros 30010106020101", "closed"}));
        QCOMPARE(leaving.finish(), 0);
        QVERIFY(micros.inFlight());

        QCOMPARE(replyTo(micros, bytes(header)), failure("03", "Interfejs je zauzet"));
        QCOMPARE(replyTo(micros, bytes(trailer)), QByteArray("30 01 01 06 02 01 01"));
        QCOMPARE(micros.receipt->documentId, 123);
        QCOMPARE(lines(micros).size(), 1);
        fixture.printer()->setPaused(false);
        PythonClient next(client, {"tcp", port, "polluntil:" + QString::fromLatin1(bytes(poll).toHex())});
        QCOMPARE(next.lines(2).value(1), QStringLiteral("micros 31010106020101"));
        QCOMPARE(next.finish(), 0);
        QCOMPARE(fixture.printed(), 1);
        QCOMPARE(fixture.sales(), QStringList{"10#1.50*1.000"});
    }

    // Lengths: a field's length byte of 128 or more takes that many bytes,
    // a value cut short is taken as far as it goes, and a reply's text is
    // cut to 255 bytes between characters.
    void fieldAndTextLengths()
    {
        QByteArray frame = bytes("00 01 01 04 52 80") + QByteArray(128, 'x') + bytes("54 01 32 55 09 31");
        const QList<MicrosFrame::Field> fields = MicrosFrame::fields(frame);
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields.at(1).value.size(), 128);
        QCOMPARE(fields.at(2).tag, quint8(0x54));
        QCOMPARE(fields.at(3).value, QByteArray("1"));

        const QByteArray shortText = MicrosFrame::reply(0x06, false, MicrosFrame::finalAnswer, QStringLiteral("Greška"));
        QCOMPARE(quint8(shortText.at(8)), quint8(7));
        const QByteArray longText =
            MicrosFrame::reply(0x06, false, MicrosFrame::finalAnswer, QString(200, QChar(0x0161)));
        QCOMPARE(quint8(longText.at(8)), quint8(254));
        QCOMPARE(longText.size(), 9 + 254);
        QCOMPARE(QString::fromUtf8(longText.mid(9)), QString(127, QChar(0x0161)));
        QCOMPARE(MicrosFrame::integer("12a"), 0);
        QCOMPARE(MicrosFrame::decimal("nan"), 0.0);
    }
};

QTEST_MAIN(TestMicros)
#include "tst_micros.moc"
