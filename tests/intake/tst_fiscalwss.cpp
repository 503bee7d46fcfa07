// Receipts over the web socket, end to end: a python client talks to the
// intake, which prints on the Datecs FP700 against its imitated device.
#include "DatecsImitator.h"
#include "FPReceipt.h"
#include "FiscalWSS.h"
#include "IntakeFixture.h"
#include "Item.h"
#include "LogCapture.h"
#include "PythonClient.h"
#include "WebSocketServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <QtTest>

namespace {

const QString client = QStringLiteral("tests/intake/intake_client.py");

// A sale of two lines: 2 × 10.00 at 21 % and 5.00 less 0.50 at 7 %, paid
// in cash as a whole.
QString saleDocument(int id = 7, const QString &extra = QString())
{
    return QStringLiteral(R"({"document":{"id":%1,"user":{"id":3,"name":"Ana"},"sale":[)"
                          R"({"item_id":10,"quantity":2,"price":10,"text":"Kafa","tax_id":12},)"
                          R"({"item_id":11,"price":5,"text":"Sok","tax_id":13,"discountPrice":0.5}],)"
                          R"("payment":[{"id":1,"received":0}]%2}})")
        .arg(id)
        .arg(extra);
}

struct Intake {
    explicit Intake(const QString &acceptList = QStringLiteral("127.0.0.1"), const QString &token = QString())
    {
        wss.setObjectName(QStringLiteral("FiscalWSS"));
        wss.setPrinter(QStringLiteral("/fp"));
        wss.setToken(token);
        wss.server()->setAcceptList(acceptList);
        wss.server()->setPort(0);
    }
    QString port() { return QString::number(wss.server()->getPort()); }
    FiscalWSS wss;
};

// The text of a client line "raw X", X the message as a JSON string.
QString rawText(const QString &line)
{
    return QJsonDocument::fromJson(("[" + line.mid(4) + "]").toUtf8()).array().at(0).toString();
}

// The answers among the client's lines that carry a document.
QStringList documentAnswers(const QStringList &lines)
{
    QStringList answers;
    for (const QString &line : lines) {
        if (line.contains(QLatin1String("\"document\"")))
            answers << line.mid(5);
    }
    return answers;
}

} // namespace

class TestFiscalWSS : public QObject
{
    Q_OBJECT

private slots:
    // The sender gets the empty object at once and then, on its own
    // connection, the printer's number, in Qt's indented JSON form. The
    // device sells at the unit price sent and holds the item at that price.
    void printsAndAnswersTheSender()
    {
        INTAKE_FIXTURE(fixture);
        Intake intake;
        PythonClient python(client, {"ws", intake.port(), "/", "send:" + saleDocument(), "rawrecv", "rawrecv"});
        const QStringList lines = python.lines(3);
        QCOMPARE(rawText(lines.value(1)), QStringLiteral("{\n}\n"));
        QCOMPARE(rawText(lines.value(2)),
                 QStringLiteral("{\n    \"document\": {\n        \"fiscal_id\": 1001,\n        \"id\": 7\n    }\n}\n"));
        QCOMPARE(python.finish(), 0);
        QCOMPARE(fixture.sales(), (QStringList{"10#10.00*2.000", "11#5.00*1.000;-0.50"}));
        QCOMPARE(fixture.device().items.value(10).price, qint64(1000));
        QCOMPARE(fixture.device().items.value(10).group, QByteArray("B"));
        QCOMPARE(fixture.device().items.value(11).group, QByteArray("C"));
        QCOMPARE(fixture.item(10)->price(), 10.0);
        // Answered, the receipt is released.
        QTRY_COMPARE(intake.wss.pendingReceipts(), 0);
        QTRY_VERIFY(intake.wss.findChildren<FPReceipt *>().isEmpty());
    }

    // Every refusal comes back as the document's error on its own
    // connection, before the empty object when it is found at once; only
    // an admitted, sound document reaches the device.
    void refusals_data()
    {
        QTest::addColumn<QString>("acceptList");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("deviceRefuses");
        QTest::addColumn<QString>("answer");
        const QString ok = R"({"document":{"fiscal_id":1001,"id":7}})";
        QTest::newRow("no accept list, no token") << "" << "" << "/" << saleDocument() << false
                                                  << "Pristup nije dozvoljen";
        QTest::newRow("wrong token") << "" << "tajna" << "/?token=pogresna" << saleDocument() << false
                                     << "Pristup nije dozvoljen";
        QTest::newRow("token in the address") << "" << "tajna" << "/?token=tajna" << saleDocument() << false << ok;
        QTest::newRow("quantity 0") << "127.0.0.1" << "" << "/"
                                    << R"({"document":{"id":7,"sale":[{"item_id":10,"quantity":0,"price":1,"tax_id":12}]}})"
                                    << false << "Kolicina stavke 0 je 0";
        QTest::newRow("price beyond a till's figures") << "127.0.0.1" << "" << "/"
                                  << R"({"document":{"id":7,"sale":[{"item_id":10,"quantity":1,"price":3e9,"tax_id":12}]}})"
                                  << false << "Neispravna kolicina ili iznos stavke 0";
        QTest::newRow("payment beyond a till's figures")
            << "127.0.0.1" << "" << "/" << saleDocument(7).replace(R"("received":0)", R"("received":1e12)") << false
            << "Neispravan iznos placanja 1";
        QTest::newRow("unknown payment type") << "127.0.0.1" << "" << "/"
                                              << saleDocument(7).replace(R"("id":1,"received")", R"("id":9,"received")")
                                              << false << "Nepoznata vrsta placanja 9";
        QTest::newRow("unknown tax") << "127.0.0.1" << "" << "/" << saleDocument().replace("\"tax_id\":13", "\"tax_id\":99")
                                     << false << "Nepoznata poreska stopa 99";
        QTest::newRow("underpaid") << "127.0.0.1" << "" << "/"
                                   << saleDocument().replace(R"("received":0)", R"("received":1)") << false
                                   << "Nedovoljno placanje 1 za iznos 24.5";
        QTest::newRow("device refuses the sale") << "127.0.0.1" << "" << "/" << saleDocument() << true << "\"error\"";
    }

    void refusals()
    {
        QFETCH(QString, acceptList);
        QFETCH(QString, token);
        QFETCH(QString, path);
        QFETCH(QString, message);
        QFETCH(bool, deviceRefuses);
        QFETCH(QString, answer);
        INTAKE_FIXTURE(fixture);
        if (deviceRefuses)
            fixture.refuseNextReceipt();
        Intake intake(acceptList, token);
        LogCapture log;
        PythonClient python(client, {"ws", intake.port(), path, "send:" + message, "recv", "recv"});
        const QStringList answers = documentAnswers(python.lines(3));
        QCOMPARE(python.finish(), 0);
        QCOMPARE(answers.size(), 1);
        QVERIFY2(answers.first().contains(answer), qPrintable(answers.first()));
        const bool printed = answer.contains("fiscal_id");
        QCOMPARE(fixture.printed(), printed ? 1 : 0);
        if (!printed && !deviceRefuses)
            QVERIFY(fixture.sales().isEmpty());
        QVERIFY(!log.contains("tajna"));
    }

    // A client that connected before the server's list came is held to the
    // list too: set without it, the list disconnects it, and a document it
    // sent just before is never printed; a listed client then prints.
    void clientConnectedBeforeTheList()
    {
        INTAKE_FIXTURE(fixture);
        Intake intake{QString()};
        LogCapture log;
        QWebSocket early;
        early.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(intake.port())));
        QTRY_COMPARE(intake.wss.server()->socketCount(), 1);
        QTRY_COMPARE(early.state(), QAbstractSocket::ConnectedState);

        // Sent, and not yet read by the server when the list arrives.
        early.sendTextMessage(saleDocument(7));
        QVERIFY(early.flush());
        intake.wss.server()->setAcceptList(QStringLiteral("127.0.0.2"));
        QVERIFY(log.contains(QtCriticalMsg, "Connection refused "));
        QVERIFY(log.contains(QtCriticalMsg, "not in accept list"));
        QCOMPARE(intake.wss.server()->socketCount(), 0);
        QTRY_COMPARE(early.state(), QAbstractSocket::UnconnectedState);

        PythonClient listed(client, {"ws@127.0.0.2", intake.port(), "/", "send:" + saleDocument(8), "recv", "recv"});
        QCOMPARE(documentAnswers(listed.lines(3)), (QStringList{R"({"document":{"fiscal_id":1001,"id":8}})"}));
        QCOMPARE(listed.finish(), 0);
        QCOMPARE(fixture.printed(), 1);
        QTRY_COMPARE(intake.wss.pendingReceipts(), 0);
    }

    // The tax table is replaced only by a table that was sent: a message
    // without one, with an empty one or no JSON at all leaves it whole.
    void taxTableReplacedOnlyWhenSent()
    {
        INTAKE_FIXTURE(fixture);
        Intake intake;
        const QString sent = R"({"tax":[{"id":12,"name":"PDV 21","percent":21,"tax_group":1,"version":1}]})";
        PythonClient python(client, {"ws", intake.port(), "/", "send:{}", "recv", "send:{\"tax\":[]}", "recv",
                                     "send:no json", "recv", "send:" + sent, "recv"});
        QCOMPARE(python.lines(5).mid(1, 3), (QStringList{"json {}", "json {}", "json {}"}));
        QCOMPARE(python.finish(), 0);
        QCOMPARE(fixture.db().cli("SELECT id FROM tax ORDER BY id"), (QStringList{"12"}));
    }

    // A document sent again while it is still with the printer is refused;
    // two documents on one connection are each answered there.
    void repeatsAndSeveralOnOneConnection()
    {
        INTAKE_FIXTURE(fixture);
        Intake intake;
        PythonClient python(client, {"ws", intake.port(), "/", "send:" + saleDocument(7), "send:" + saleDocument(7),
                                     "send:" + saleDocument(8), "recv", "recv", "recv", "recv", "recv", "recv"});
        QStringList answers = documentAnswers(python.lines(7));
        QCOMPARE(python.finish(), 0);
        answers.sort();
        QCOMPARE(answers, (QStringList{R"({"document":{"error":"Dokument 7 je vec poslat na stampu","id":7}})",
                                       R"({"document":{"fiscal_id":1001,"id":7}})",
                                       R"({"document":{"fiscal_id":1002,"id":8}})"}));
        QCOMPARE(fixture.printed(), 2);
    }

    // A sender that leaves before its answer: the receipt still prints, its
    // answer goes nowhere (never to another client) and it is released.
    void senderThatLeaves()
    {
        INTAKE_FIXTURE(fixture);
        Intake intake;
        LogCapture log;
        PythonClient leaving(client, {"ws", intake.port(), "/", "send:" + saleDocument(), "close"});
        QCOMPARE(leaving.finish(), 0);
        PythonClient staying(client, {"ws", intake.port(), "/", "recv:1500"});
        QVERIFY(fixture.waitForPrinted(1));
        QTRY_VERIFY(log.contains(QtCriticalMsg, "Nije pronadjen kanal za odgovor"));
        QTRY_COMPARE(intake.wss.pendingReceipts(), 0);
        QCOMPARE(staying.lines(2).value(1), QStringLiteral("timeout"));
    }

    // What a document becomes: a refund id as a number or as decimal text
    // (other text gives none), line numbers by position unless sent, a
    // missing quantity as 1, and the item carrying the unit price sent.
    void documentFields()
    {
        INTAKE_FIXTURE(fixture);
        Intake intake;
        const QList<QPair<QString, int>> returns{{"12", 12}, {"\"12\"", 12}, {"\"x\"", 0}, {"null", 0}};
        for (const auto &sent : returns) {
            const QString json = QStringLiteral(R"({"id":5,"return_id":%1,"customer":{"id":4,"name":"Kupac"},)"
                                                R"("sale":[{"item_id":10,"quantity":2,"price":10,"tax_id":12},)"
                                                R"({"item_id":11,"price":5,"tax_id":13},)"
                                                R"({"id":9,"item_id":12,"price":1,"tax_id":11}]})")
                                     .arg(sent.first);
            FPReceipt *receipt = intake.wss.receiptFromJson(QJsonDocument::fromJson(json.toUtf8()).object());
            QVERIFY2(receipt->lastError().isEmpty(), qPrintable(receipt->lastError()));
            QCOMPARE(receipt->returnId, sent.second);
            QCOMPARE(receipt->customerId, 4);
            QCOMPARE(receipt->customerName, QStringLiteral("Kupac"));
            QCOMPARE(receipt->sales.size(), 3);
            QCOMPARE(receipt->sales.at(0).id, 0);
            QCOMPARE(receipt->sales.at(1).id, 1);
            QCOMPARE(receipt->sales.at(2).id, 9);
            QCOMPARE(receipt->sales.at(1).quantity, 1.0);
            QCOMPARE(receipt->items.value(10).price, 10.0);
            QCOMPARE(receipt->items.value(10).taxGroup, 1);
            delete receipt;
        }
    }

    // With merging, one line per tax rate in ascending order, at the sum of
    // its lines' rounded amounts; the device's item carries that sum.
    void mergedLinesPerTaxRate()
    {
        INTAKE_FIXTURE(fixture);
        Intake intake;
        intake.wss.setMergeItems(true);
        const QString message = R"({"document":{"id":9,"sale":[)"
                                R"({"item_id":1,"quantity":2,"price":1.5,"tax_id":13},)"
                                R"({"item_id":2,"price":4,"tax_id":12},{"item_id":3,"price":1,"tax_id":13}],)"
                                R"("payment":[{"id":1,"received":0}]}})";
        PythonClient python(client, {"ws", intake.port(), "/", "send:" + message, "recv", "recv"});
        QCOMPARE(documentAnswers(python.lines(3)), (QStringList{R"({"document":{"fiscal_id":1001,"id":9}})"}));
        QCOMPARE(python.finish(), 0);
        QCOMPARE(fixture.sales(), (QStringList{"12#4.00*1.000", "13#4.00*1.000"}));
        QCOMPARE(fixture.device().items.value(13).price, qint64(400));
        QCOMPARE(fixture.device().items.value(13).name, QByteArray("Stavke po ra\xe8unu"));
    }
};

QTEST_MAIN(TestFiscalWSS)
#include "tst_fiscalwss.moc"
