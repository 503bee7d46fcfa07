/*
 * Checks how answers of the sales data controller are judged and how they are kept on disk. Raw
 * bodies go through SdcPinCode and SdcInvoiceReply, whose verdict, accepted or a refusal text, is
 * compared with tables of good and damaged bodies. Most damaged bodies differ from one complete
 * signed answer in a single field. Objects built by reply() go through SdcJournal, and its files
 * are parsed again by Python, so Qt's JSON writer is not judged by Qt's own reader. The journal
 * works with relative paths, so a TempWorkDir has to exist before the first write.
 */
#include "SdcInvoiceReply.h"
#include "SdcJournal.h"
#include "SdcPinCode.h"
#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QJsonArray>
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

// The refusal column is compared as a whole text, so an accepted body must also give an empty
// refusal.
void TestSdcJournal::pinCodes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("correct") << QByteArray("\"0100\"") << true << QString();
    // White space has to go before the quotes do; otherwise cutting one character from both ends
    // would remove a space and a line feed and leave the quotes in the code.
    QTest::newRow("white space around") << QByteArray("  \"0100\"\r\n") << true << QString();
    // The leading 0 decides acceptance, not the full code 0100: 0999 passes while 2100 and 1300
    // are refused.
    QTest::newRow("any code starting with 0") << QByteArray("\"0999\"") << true << QString();
    QTest::newRow("wrong PIN") << QByteArray("\"2100\"") << false << "Pin Not OK";
    QTest::newRow("card locked") << QByteArray("\"2110\"") << false << "Card Locked";
    QTest::newRow("no card") << QByteArray("\"1300\"") << false << "Smart Card is not present";
    QTest::newRow("unknown code") << QByteArray("\"2999\"") << false << "UNKNOWN ERROR: 2999";
    QTest::newRow("not a number") << QByteArray("\"ABCD\"") << false << "UNKNOWN ERROR: ABCD";
    // The first and last characters are cut without a look at what they are, so 0100 becomes 10
    // and no longer has four characters. The 10 in the message is that remaining code, not a
    // length.
    QTest::newRow("bare code loses its ends") << QByteArray("0100") << false << "Wrong response code length 10";
    // With nothing left of the code the message ends in its trailing space.
    QTest::newRow("empty") << QByteArray() << false << "Wrong response code length ";
}

void TestSdcJournal::pinCodes()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, accepted);
    QFETCH(QString, refusal);
    const QString code = SdcPinCode::fromReply(body);
    // Both questions are answered from the extracted code alone, so the verdict and its text
    // cannot come from different readings of the body.
    QCOMPARE(SdcPinCode::isAccepted(code), accepted);
    QCOMPARE(SdcPinCode::refusal(code), refusal);
}

namespace {
// Every field of a signed invoice, as the controller writes them.
QJsonObject signedAnswer()
{
    // The tables damage this object one field at a time, and replyValues() expects these very
    // values, so a change here has to be made there too. The Cyrillic texts make the reading of
    // UTF-8 part of the check.
    return QJsonObject{{"totalCounter", 1207},
                       {"transactionTypeCounter", 99},
                       {"invoiceCounter", QStringLiteral("98/1207ПП")},
                       {"invoiceCounterExtension", QStringLiteral("ПП")},
                       {"invoiceNumber", "AB12CD34-AB12CD34-1207"},
                       {"signature", "c2lnbmF0dXJl"},
                       {"sdcDateTime", "2022-10-25T12:11:12.1234567+02:00"},
                       {"tin", "123456789"},
                       {"locationName", QStringLiteral("Продавница 1")},
                       {"mrc", "01-0001-AB12CD34"},
                       {"verificationUrl", "https://suf.purs.gov.rs/v/?vl=A"}};
}

// Gives the signed answer as bytes with one key changed. Undefined takes the key out, while Null
// keeps the key with a JSON null, and a key that was not there, such as message, is added.
QByteArray withValue(const char *key, const QJsonValue &value)
{
    QJsonObject answer = signedAnswer();
    if (value.isUndefined())
        answer.remove(QLatin1String(key));
    else
        answer.insert(QLatin1String(key), value);
    return QJsonDocument(answer).toJson();
}
} // namespace

// An empty refusalStart stands for an accepted reply. The rows also fix the order of the checks: a
// message text wins over the HTTP status, and the status wins over the fields of the body.
void TestSdcJournal::replyIsReadOnlyFromAnAcceptingObject_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("transportError");
    QTest::addColumn<QString>("refusalStart");
    const QByteArray whole = QJsonDocument(signedAnswer()).toJson();
    // The %1 is filled per row with the name of the field that is expected to be reported first.
    const QString field = QStringLiteral("Odgovor kontrolera nije potpisan račun: polje \"%1\"");
    QTest::newRow("signed invoice") << whole << 200 << QString() << QString();
    // A null or empty message beside a signed invoice refuses nothing; a
    // message text still does.
    QTest::newRow("signed, message null") << withValue("message", QJsonValue::Null) << 200 << QString() << QString();
    QTest::newRow("signed, message empty") << withValue("message", "") << 200 << QString() << QString();
    // QJsonObject writes its keys in sorted order, so the object starts with invoiceCounter and
    // not with message. The expected start therefore ends before the first key's name.
    QTest::newRow("signed, message text") << withValue("message", "Odbijeno") << 200 << QString()
                                          << "{\n    \"";
    QTest::newRow("message null, unsigned") << QByteArray(R"({"message": null})") << 200 << QString()
                                            << field.arg("invoiceNumber");
    // The body comes in compact form and the refusal shows it indented, so the object is laid out
    // anew and not quoted byte for byte. Status 400 is not mentioned, because the message text is
    // the better reason.
    QTest::newRow("message")
        << QByteArray(R"({"message": "A mandatory invoice request field is missing", "modelState": []})") << 400
        << QString() << "{\n    \"message\": \"A mandatory invoice request field is missing\"";
    // Status 0 goes with a request that got no HTTP answer; the transport's own text then becomes
    // the reason.
    QTest::newRow("no answer") << QByteArray() << 0 << "Connection refused"
                               << "Kontroler nije odgovorio: Connection refused";
    QTest::newRow("html") << QByteArray("<html>Internal error</html>") << 200 << QString()
                          << "Odgovor kontrolera nije JSON objekat: <html>";
    QTest::newRow("array") << QByteArray("[1, 2]") << 200 << QString()
                           << "Odgovor kontrolera nije JSON objekat: [1, 2]";
    // A signed-looking body is no signature when the status says the
    // request failed (a proxy's error page, a controller's error).
    QTest::newRow("signed body with 500") << whole << 500 << "Internal Server Error"
                                          << "Kontroler je odgovorio HTTP statusom 500";
    // The same body with status 200, in the next row, is refused for its missing invoiceNumber.
    // Here the status has to be reported instead.
    QTest::newRow("404 page") << QByteArray("{}") << 404 << "Not Found" << "Kontroler je odgovorio HTTP statusom 404";
    QTest::newRow("empty object") << QByteArray("{}") << 200 << QString() << field.arg("invoiceNumber");
    QTest::newRow("a counter alone") << QByteArray(R"({"totalCounter": 42})") << 200 << QString()
                                     << field.arg("invoiceNumber");
    QTest::newRow("no signature") << withValue("signature", QJsonValue::Undefined) << 200 << QString()
                                  << field.arg("signature");
    QTest::newRow("invoice number not text") << withValue("invoiceNumber", 7) << 200 << QString()
                                             << field.arg("invoiceNumber");
    // A counter has to be at least 1, so both 0 and -3 are refused.
    QTest::newRow("counter 0") << withValue("totalCounter", 0) << 200 << QString() << field.arg("totalCounter");
    QTest::newRow("negative counter") << withValue("totalCounter", -3) << 200 << QString()
                                      << field.arg("totalCounter");
    QTest::newRow("counter as text") << withValue("totalCounter", "42") << 200 << QString()
                                     << field.arg("totalCounter");
    // JSON numbers are doubles; 4.5 must be refused and not cut to 4.
    QTest::newRow("fractional counter") << withValue("totalCounter", 4.5) << 200 << QString()
                                        << field.arg("totalCounter");
    // 1e12 is a whole number but lies beyond 2147483647, the largest 32-bit int, so a plain
    // conversion could not keep it.
    QTest::newRow("counter beyond int") << withValue("totalCounter", 1e12) << 200 << QString()
                                        << field.arg("totalCounter");
    QTest::newRow("no transaction counter") << withValue("transactionTypeCounter", QJsonValue::Null) << 200
                                            << QString() << field.arg("transactionTypeCounter");
    QTest::newRow("unreadable time") << withValue("sdcDateTime", "jucer") << 200 << QString()
                                     << field.arg("sdcDateTime");
    QTest::newRow("location not text") << withValue("locationName", QJsonArray{1}) << 200 << QString()
                                       << field.arg("locationName");
}

void TestSdcJournal::replyIsReadOnlyFromAnAcceptingObject()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, transportError);
    QFETCH(QString, refusalStart);
    const SdcInvoiceReply reply = SdcInvoiceReply::read(body, status, transportError);
    QCOMPARE(reply.isAccepted(), refusalStart.isEmpty());
    QVERIFY2(reply.refusal().startsWith(refusalStart), qPrintable(reply.refusal()));
    // An empty refusalStart is a prefix of any text, so the check above says nothing about
    // accepted rows. This one makes sure that they carry no refusal.
    QCOMPARE(reply.refusal().isEmpty(), refusalStart.isEmpty());
}

// Reads the undamaged answer and compares the getters with it. The time 12:11:12 at +02:00 is
// 10:11:12 in UTC; Qt::ISODate writes no fraction, so the seven decimals must not spoil the
// parsing but their value is not compared.
void TestSdcJournal::replyValues()
{
    const SdcInvoiceReply reply = SdcInvoiceReply::read(QJsonDocument(signedAnswer()).toJson(), 200, QString());
    QVERIFY(reply.isAccepted());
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
}

// Builds a small answer that is enough for the journal, though not a complete signed invoice. The
// journal text holds Cyrillic letters and CRLF line ends, so the round trip covers UTF-8 and the
// escaping of control characters.
QJsonObject TestSdcJournal::reply(int counter, const QString &number)
{
    return QJsonObject{{"totalCounter", counter},
                       {"invoiceNumber", number},
                       {"journal", QStringLiteral("=== ФИСКАЛНИ РАЧУН ===\r\nУкупан износ: 200,00\r\n")},
                       {"verificationUrl", "https://suf.purs.gov.rs/v/?vl=" + number}};
}

// Python opens the file explicitly as UTF-8, and json.dumps escapes non-ASCII letters, so the
// encoding of its standard output plays no part in the result.
QJsonObject TestSdcJournal::readByPython(const QString &path)
{
    int exitCode = -1;
    const QByteArray out = TestEnv::run(TestEnv::python(),
        {"-c", "import json,sys; print(json.dumps(json.load(open(sys.argv[1], encoding='utf-8'))))", path},
        QByteArray(), &exitCode);
    // A file that Python cannot parse gives an empty object. It equals none of the expected
    // answers, so the caller's comparison fails.
    if (exitCode != 0)
        return QJsonObject();
    return QJsonDocument::fromJson(out).object();
}

// Writes one answer and looks it up again. The counter names the file, and the returned path is
// relative to the working directory, which is why it goes through dir.filePath() for Python.
void TestSdcJournal::journalIsReadableJson()
{
    TempWorkDir dir;
    SdcJournal journal;
    const QJsonObject answer = reply(41, "AB-41");
    const QString path = journal.write(answer, 41);
    QCOMPARE(path, QStringLiteral("data/fiscal/journal/41.json"));
    QCOMPARE(readByPython(dir.filePath(path)), answer);
    QCOMPARE(SdcJournal::find(41, "AB-41"), path);
    // The file 41.json exists here but holds another invoice number: a matching counter is not
    // enough for a hit, and the result is an empty path.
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
    // The first file has no suffix and the second one gets -2, so the suffix tells the place of
    // the answer among those with the same counter.
    QCOMPARE(journal.write(reply(41, "second"), 41), QStringLiteral("data/fiscal/journal/41-2.json"));
    QCOMPARE(journal.write(reply(41, "third"), 41), QStringLiteral("data/fiscal/journal/41-3.json"));
    QCOMPARE(journal.write(QJsonObject{{"invoiceNumber", "a"}}, 0), QStringLiteral("data/fiscal/journal/0.json"));
    QCOMPARE(journal.write(QJsonObject{{"invoiceNumber", "b"}}, 0), QStringLiteral("data/fiscal/journal/0-2.json"));

    // Reading the first files again after the later writes proves that their contents stayed,
    // which the returned names alone would not show.
    QCOMPARE(readByPython(dir.filePath("data/fiscal/journal/41.json")), reply(41, "first"));
    QCOMPARE(readByPython(dir.filePath("data/fiscal/journal/41-2.json")), reply(41, "second"));
    // The search has to go past 41.json and 41-2.json, whose invoice numbers differ, to reach the
    // third file.
    QCOMPARE(SdcJournal::find(41, "third"), QStringLiteral("data/fiscal/journal/41-3.json"));
    QCOMPARE(SdcJournal::find(0, "b"), QStringLiteral("data/fiscal/journal/0-2.json"));
}

void TestSdcJournal::journalThatCannotBeWritten()
{
    TempWorkDir dir;
    // A file where the folder should be: nothing can be written.
    QVERIFY(QDir().mkpath("data/fiscal"));
    // Opening for writing creates the file, so an empty one is enough to take the folder's name.
    QFile blocker("data/fiscal/journal");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    SdcJournal journal;
    // An empty path is the sign of failure, and the reason is then in errorString().
    QCOMPARE(journal.write(reply(5, "x"), 5), QString());
    QVERIFY(journal.errorString().contains("data/fiscal/journal/"));

    // A read-only folder refuses the file itself.
    QVERIFY(blocker.remove());
    // The blocking file had to go first, since mkpath cannot make a folder where a file of that
    // name stands.
    QVERIFY(QDir().mkpath("data/fiscal/journal"));
    // Read and execute rights let the folder be entered and listed, but no entry can be created in
    // it.
    QFile::setPermissions("data/fiscal/journal", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // A user such as root may write in spite of the permission bits. The refusal could then not be
    // produced, so the rest is skipped.
    if (QFileInfo("data/fiscal/journal").isWritable())
        QSKIP("running with rights that ignore folder permissions");
    QCOMPARE(journal.write(reply(6, "y"), 6), QString());
    QVERIFY2(journal.errorString().startsWith("data/fiscal/journal/6.json: "), qPrintable(journal.errorString()));
    // Without the write right nothing inside the folder could be created or deleted afterwards.
    QFile::setPermissions("data/fiscal/journal", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// No widgets are used, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestSdcJournal)
#include "tst_sdcjournal.moc"
