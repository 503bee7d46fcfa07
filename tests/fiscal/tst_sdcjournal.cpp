#include "SdcInvoiceReply.h"
#include "SdcJournal.h"
#include "SdcPinCode.h"
#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QJsonDocument>
#include <QtTest>

// The journal files and answers of the sales data controller, read back by
// an outside JSON reader.
class TestSdcJournal : public QObject
{
    Q_OBJECT

private slots:
    void pinCodes_data();
    void pinCodes();
    void replyIsReadOnlyFromAnAcceptingObject_data();
    void replyIsReadOnlyFromAnAcceptingObject();
    void replyValues();
    void journalIsReadableJson();
    void journalNeverReplacesAnEarlierOne();
    void journalThatCannotBeWritten();

private:
    static QJsonObject reply(int counter, const QString &number);
    // The file as python's json module reads it: {key: value} of the keys.
    static QJsonObject readByPython(const QString &path);
};

void TestSdcJournal::pinCodes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("correct") << QByteArray("\"0100\"") << true << QString();
    QTest::newRow("white space around") << QByteArray("  \"0100\"\r\n") << true << QString();
    QTest::newRow("any code starting with 0") << QByteArray("\"0999\"") << true << QString();
    QTest::newRow("wrong PIN") << QByteArray("\"2100\"") << false << "Pin Not OK";
    QTest::newRow("card locked") << QByteArray("\"2110\"") << false << "Card Locked";
    QTest::newRow("no card") << QByteArray("\"1300\"") << false << "Smart Card is not present";
    QTest::newRow("unknown code") << QByteArray("\"2999\"") << false << "UNKNOWN ERROR: 2999";
    QTest::newRow("not a number") << QByteArray("\"ABCD\"") << false << "UNKNOWN ERROR: ABCD";
    QTest::newRow("bare code loses its ends") << QByteArray("0100") << false << "Wrong response code length 10";
    QTest::newRow("empty") << QByteArray() << false << "Wrong response code length ";
}

void TestSdcJournal::pinCodes()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, accepted);
    QFETCH(QString, refusal);
    const QString code = SdcPinCode::fromReply(body);
    QCOMPARE(SdcPinCode::isAccepted(code), accepted);
    QCOMPARE(SdcPinCode::refusal(code), refusal);
}

void TestSdcJournal::replyIsReadOnlyFromAnAcceptingObject_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("transportError");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("refusalStart");
    QTest::newRow("object") << QByteArray(R"({"totalCounter": 3})") << QString() << true << QString();
    QTest::newRow("message")
        << QByteArray(R"({"message": "A mandatory invoice request field is missing", "modelState": []})")
        << QString() << false << "{\n    \"message\": \"A mandatory invoice request field is missing\"";
    QTest::newRow("no answer") << QByteArray() << "Connection refused" << false
                               << "Kontroler nije odgovorio: Connection refused";
    QTest::newRow("html") << QByteArray("<html>Internal error</html>") << "Internal Server Error" << false
                          << "Odgovor kontrolera nije JSON objekat: <html>";
    QTest::newRow("array") << QByteArray("[1, 2]") << QString() << false
                           << "Odgovor kontrolera nije JSON objekat: [1, 2]";
}

void TestSdcJournal::replyIsReadOnlyFromAnAcceptingObject()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, transportError);
    QFETCH(bool, accepted);
    QFETCH(QString, refusalStart);
    const SdcInvoiceReply reply = SdcInvoiceReply::read(body, transportError);
    QCOMPARE(reply.isAccepted(), accepted);
    QVERIFY2(reply.refusal().startsWith(refusalStart), qPrintable(reply.refusal()));
    QCOMPARE(reply.refusal().isEmpty(), accepted);
}

void TestSdcJournal::replyValues()
{
    const QByteArray body = R"({
        "totalCounter": 1207, "transactionTypeCounter": 99, "invoiceCounter": "98/1207ПП",
        "invoiceCounterExtension": "ПП", "invoiceNumber": "AB12CD34-AB12CD34-1207",
        "sdcDateTime": "2022-10-25T12:11:12.1234567+02:00", "tin": "123456789",
        "locationName": "Продавница 1", "mrc": "01-0001-AB12CD34",
        "verificationUrl": "https://suf.purs.gov.rs/v/?vl=A"})";
    const SdcInvoiceReply reply = SdcInvoiceReply::read(body, QString());
    QVERIFY(reply.isAccepted());
    QVERIFY(reply.hasTotalCounter());
    QCOMPARE(reply.totalCounter(), 1207);
    QCOMPARE(reply.transactionTypeCounter(), 99);
    QCOMPARE(reply.invoiceCounter(), QStringLiteral("98/1207ПП"));
    QCOMPARE(reply.invoiceCounterExtension(), QStringLiteral("ПП"));
    QCOMPARE(reply.invoiceNumber(), QStringLiteral("AB12CD34-AB12CD34-1207"));
    // The controller writes seven decimals of a second.
    QCOMPARE(reply.sdcDateTime().toUTC().toString(Qt::ISODate), QStringLiteral("2022-10-25T10:11:12Z"));
    QCOMPARE(reply.tin(), QStringLiteral("123456789"));
    QCOMPARE(reply.locationName(), QStringLiteral("Продавница 1"));
    QCOMPARE(reply.mrc(), QStringLiteral("01-0001-AB12CD34"));
    QCOMPARE(reply.verificationUrl(), QStringLiteral("https://suf.purs.gov.rs/v/?vl=A"));
    QVERIFY(!SdcInvoiceReply::read("{}", QString()).hasTotalCounter());
}

QJsonObject TestSdcJournal::reply(int counter, const QString &number)
{
    return QJsonObject{{"totalCounter", counter},
                       {"invoiceNumber", number},
                       {"journal", QStringLiteral("=== ФИСКАЛНИ РАЧУН ===\r\nУкупан износ: 200,00\r\n")},
                       {"verificationUrl", "https://suf.purs.gov.rs/v/?vl=" + number}};
}

QJsonObject TestSdcJournal::readByPython(const QString &path)
{
    int exitCode = -1;
    const QByteArray out = TestEnv::run(TestEnv::python(),
        {"-c", "import json,sys; print(json.dumps(json.load(open(sys.argv[1], encoding='utf-8'))))", path},
        QByteArray(), &exitCode);
    if (exitCode != 0)
        return QJsonObject();
    return QJsonDocument::fromJson(out).object();
}

void TestSdcJournal::journalIsReadableJson()
{
    TempWorkDir dir;
    SdcJournal journal;
    const QJsonObject answer = reply(41, "AB-41");
    const QString path = journal.write(answer, 41);
    QCOMPARE(path, QStringLiteral("data/fiscal/journal/41.json"));
    QCOMPARE(readByPython(dir.filePath(path)), answer);
    QCOMPARE(SdcJournal::find(41, "AB-41"), path);
    QCOMPARE(SdcJournal::find(41, "AB-other"), QString());
    QCOMPARE(SdcJournal::find(42, "AB-41"), QString());
}

void TestSdcJournal::journalNeverReplacesAnEarlierOne()
{
    TempWorkDir dir;
    SdcJournal journal;
    // A controller reset counts from 41 again; answers without a counter
    // are all filed as 0.
    QCOMPARE(journal.write(reply(41, "first"), 41), QStringLiteral("data/fiscal/journal/41.json"));
    QCOMPARE(journal.write(reply(41, "second"), 41), QStringLiteral("data/fiscal/journal/41-2.json"));
    QCOMPARE(journal.write(reply(41, "third"), 41), QStringLiteral("data/fiscal/journal/41-3.json"));
    QCOMPARE(journal.write(QJsonObject{{"invoiceNumber", "a"}}, 0), QStringLiteral("data/fiscal/journal/0.json"));
    QCOMPARE(journal.write(QJsonObject{{"invoiceNumber", "b"}}, 0), QStringLiteral("data/fiscal/journal/0-2.json"));

    QCOMPARE(readByPython(dir.filePath("data/fiscal/journal/41.json")), reply(41, "first"));
    QCOMPARE(readByPython(dir.filePath("data/fiscal/journal/41-2.json")), reply(41, "second"));
    QCOMPARE(SdcJournal::find(41, "third"), QStringLiteral("data/fiscal/journal/41-3.json"));
    QCOMPARE(SdcJournal::find(0, "b"), QStringLiteral("data/fiscal/journal/0-2.json"));
}

void TestSdcJournal::journalThatCannotBeWritten()
{
    TempWorkDir dir;
    // A file where the folder should be: nothing can be written.
    QVERIFY(QDir().mkpath("data/fiscal"));
    QFile blocker("data/fiscal/journal");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    SdcJournal journal;
    QCOMPARE(journal.write(reply(5, "x"), 5), QString());
    QVERIFY(journal.errorString().contains("data/fiscal/journal/"));

    // A read-only folder refuses the file itself.
    QVERIFY(blocker.remove());
    QVERIFY(QDir().mkpath("data/fiscal/journal"));
    QFile::setPermissions("data/fiscal/journal", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFileInfo("data/fiscal/journal").isWritable())
        QSKIP("running with rights that ignore folder permissions");
    QCOMPARE(journal.write(reply(6, "y"), 6), QString());
    QVERIFY2(journal.errorString().startsWith("data/fiscal/journal/6.json: "), qPrintable(journal.errorString()));
    QFile::setPermissions("data/fiscal/journal", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QTEST_GUILESS_MAIN(TestSdcJournal)
#include "tst_sdcjournal.moc"
