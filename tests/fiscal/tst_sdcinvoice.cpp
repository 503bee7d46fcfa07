/*
 * Builds documents with SerbianSalesFixture, passes them to RSFiscalizer::fiscalize() and follows
 * the result through four places: the request the imitation recorded, the Document in memory, the
 * database rows and the journal file. init() gives every test and data row a new directory,
 * database, controller and client, which is why the first answer carries the counter 41 again and
 * again. A document is refused before anything is sent, or the answer is refused before it touches
 * the document, or the journal is written and the document saved. The tests at the end break off
 * that path at its later steps.
 */
#include "Decimal.h"
#include "Document.h"
#include "Fiscal.h"
#include "LogCapture.h"
#include "RSFiscalizer.h"
#include "SdcImitation.h"
#include "SerbianSalesFixture.h"
#include "TempWorkDir.h"
#include "TestEnv.h"
#include "TestTaxTable.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <ctime>
#include <memory>

using Line = SerbianSalesFixture::Line;
using Pay = SerbianSalesFixture::Pay;

// Documents fiscalized through the imitated sales data controller: the
// request each kind of document makes, what the answer fills in, the
// journal file, and the documents and answers that must not pass.
class TestSdcInvoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void saleRequestAndStoredAnswer();
    void invoiceKinds_data();
    void invoiceKinds();
    void refundWithBuyerAndReference();
    void refundWithoutCustomerNamesTheSeller();
    void advanceInvoice();
    void itemsAgreeWithLines();
    void refusedDocumentsSendNothing_data();
    void refusedDocumentsSendNothing();
    void controllerFailures_data();
    void controllerFailures();
    void journalsAreNeverReplaced();
    void receiptOfASaleLeftUnderWay();
    void unwritableJournalFailsTheCall();
    void failedSaveIsReported();

private:
    // Fiscalizes and answers the request the controller received (empty
    // when none was sent).
    QJsonObject fiscalize(Document *document);
    // The journal as python's json module reads it, with "indented": true
    // when its members are indented by four blanks.
    static QJsonObject readByPython(const QString &path);
    // Resolved against the current directory, so it is only right after init(). The absolute form
    // also holds for the Python process, whatever directory that one runs in.
    static QString journalPath(const QString &name)
    {
        return QFileInfo(QStringLiteral("data/fiscal/journal/") + name).absoluteFilePath();
    }

    std::unique_ptr<TempWorkDir> m_dir;
    std::unique_ptr<SdcImitation> m_sdc;
    std::unique_ptr<LogCapture> m_log;
    // Owns the table while TaxRateTable holds only the raw pointer given in init().
    std::unique_ptr<TestTaxTable> m_rates;
    std::unique_ptr<SerbianSalesFixture> m_db;
    std::unique_ptr<RSFiscalizer> m_rs;
};

void TestSdcInvoice::initTestCase()
{
    // Relation times are shown in local time with its offset.
    qputenv("TZ", "Europe/Belgrade");
    tzset();
}

void TestSdcInvoice::init()
{
    m_dir = std::make_unique<TempWorkDir>();
    m_sdc = std::make_unique<SdcImitation>();
    QVERIFY(m_sdc->isRunning());
    m_log = std::make_unique<LogCapture>();
    m_log->setQuiet(true);
    m_rates = std::make_unique<TestTaxTable>();
    // Shared before the client is constructed, so the rates it receives go into this table and not
    // into one of the library's own.
    TaxRateTable::setShared(m_rates.get());
    m_db = std::make_unique<SerbianSalesFixture>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    m_rs = std::make_unique<RSFiscalizer>();
    m_rs->setObjectName("sdc");
    m_rs->setUrl(m_sdc->url());
    // Stored ahead, so that no test here has to answer a PIN dialog.
    m_rs->setPin("1234");
}

void TestSdcInvoice::cleanup()
{
    // The client goes first, as it uses everything below. The shared pointer is then cleared
    // before m_rates frees the table it points to.
    m_rs.reset();
    m_db.reset();
    TaxRateTable::setShared(nullptr);
    m_rates.reset();
    m_log.reset();
    m_sdc.reset();
    m_dir.reset();
}

QJsonObject TestSdcInvoice::fiscalize(Document *document)
{
    // The count taken before tells a new request from an older one, so a document that was refused
    // gives an empty object even if an earlier one was sent. Errors are not returned; the caller
    // has to look at lastError().
    const int before = m_sdc->invoices().size();
    m_rs->fiscalize(document);
    const QList<QJsonObject> invoices = m_sdc->invoices();
    return invoices.size() > before ? invoices.last() : QJsonObject();
}

QJsonObject TestSdcInvoice::readByPython(const QString &path)
{
    // Starts as a failure, so a Python that never ran does not count as success.
    int exitCode = -1;
    // Parses the file strictly and then looks at its second line, which has to start with exactly
    // four blanks and a quote. A journal written on one line has no second line, so the script
    // fails and the caller gets an empty object.
    const QByteArray out = TestEnv::run(TestEnv::python(),
        {"-c",
         "import json,sys\n"
         "text = open(sys.argv[1], encoding='utf-8').read()\n"
         "data = json.loads(text)\n"
         "data['indented'] = text.splitlines()[1].startswith('    \"')\n"
         "print(json.dumps(data))",
         path},
        QByteArray(), &exitCode);
    if (exitCode != 0)
        return QJsonObject();
    return QJsonDocument::fromJson(out).object();
}

void TestSdcInvoice::saleRequestAndStoredAnswer()
{
    // Each line is item, quantity and price, and each payment is type and amount. The sale comes
    // to 2 × 100 + 1 × 30 = 230, which the payments 150 + 60 + 20 match.
    std::unique_ptr<Document> document(SerbianSalesFixture::document(
        1, {{21, 2, 100}, {22, 0, 50}, {23, 1, 30}}, {{1, 150}, {5, 60}, {6, 20}}));
    const QJsonObject request = fiscalize(document.get());
    QVERIFY2(m_rs->lastError().isEmpty(), qPrintable(m_rs->lastError()));

    QCOMPARE(request.value("options").toObject(),
             (QJsonObject{{"omitQRCodeGen", 1}, {"omitTextualRepresentation", 0}}));
    QCOMPARE(request.value("invoiceNumber").toString(), QStringLiteral("1001/2.0330"));
    QCOMPARE(request.value("cashier").toString(), QStringLiteral("Marko"));
    // The fallback -1 matters because 0 is the expected value: a missing member, or one sent as
    // text, would otherwise pass as 0.
    QCOMPARE(request.value("invoiceType").toInt(-1), 0);
    QCOMPARE(request.value("transactionType").toInt(-1), 0);
    // Left out altogether, since this sale has no customer and is no refund.
    QVERIFY(!request.contains("buyerId"));
    // The line of quantity 0 is not sent; amounts are texts.
    const QJsonArray items = request.value("items").toArray();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).toObject(), (QJsonObject{{"name", "Mleko/l"},
                                                  {"quantity", "2.000"},
                                                  {"unitPrice", "100.00"},
                                                  {"totalAmount", "200.00"},
                                                  {"gtin", "8600000000017"},
                                                  {"labels", QJsonArray{QString(QChar(0x0402))}}}));
    QCOMPARE(items.at(1).toObject().value("labels").toArray(), QJsonArray{QString(QChar(0x0413))});
    // An item without such a code has no member at all, rather than an empty one.
    QVERIFY(!items.at(1).toObject().contains("gtin"));
    // The payments keep their order, but their types are translated: 1 stays 1, 5 becomes 6 and 6
    // becomes 0.
    QCOMPARE(request.value("payment").toArray(),
             (QJsonArray{QJsonObject{{"amount", "150.00"}, {"paymentType", 1}},
                         QJsonObject{{"amount", "60.00"}, {"paymentType", 6}},
                         QJsonObject{{"amount", "20.00"}, {"paymentType", 0}}}));

    // The answer, as stored.
    QVERIFY(document->id() > 0);
    // The controller's answer replaces the document's own values: its counter becomes the fiscal
    // id and its invoice number the code.
    QCOMPARE(document->fiscalId(), 41);
    QCOMPARE(document->code(), QStringLiteral("AB12CD34-AB12CD34-41"));
    QCOMPARE(document->number(), 101);
    // The fiscal row shares the id of its document, so the join finds exactly one. The last column
    // compares the two issue dates and reads 1 when they are equal.
    const QStringList stored = m_db->cli(
        QStringLiteral("SELECT d.fiscal_id, d.code, d.number, f.url, f.company, f.store, f.device, f.software, "
                       "f.signature, f.code, f.number, f.user, f.invoice_type, round(f.amount, 2), f.issue_date = d.issue_date "
                       "FROM document d JOIN fiscal f ON f.id = d.id WHERE d.id = %1").arg(document->id()));
    // One text per row with the columns joined by bars. The number 1/41ПП ends with the same ПП
    // that is stored as the invoice type, and 230.0 is the total of the sale.
    QCOMPARE(stored, QStringList{QStringLiteral(
        "41|AB12CD34-AB12CD34-41|101|https://suf.purs.gov.rs/v/?vl=AB12CD34-AB12CD34-41|123456789|"
        "Продавница 1|01-0001-AB12CD34|2.0330|AB12CD34-AB12CD34-41|1001/2.0330|1/41ПП|Marko|ПП|230.0|1")});

    // The journal the receipt printer prints from, read by another program.
    const QJsonObject journal = readByPython(journalPath("41.json"));
    QCOMPARE(journal.value("totalCounter").toInt(), 41);
    QCOMPARE(journal.value("invoiceNumber").toString(), document->code());
    QCOMPARE(journal.value("verificationUrl").toString(), document->fiscal()->url());
    // The line fills 40 characters: 6 for the label, 29 blanks and 5 for the name.
    QVERIFY(journal.value("journal").toString().contains(QStringLiteral("Касир:") + QString(29, ' ') + "Marko"));
    QVERIFY(journal.value("indented").toBool());
}

void TestSdcInvoice::invoiceKinds_data()
{
    QTest::addColumn<int>("type");
    // What the controller is told, as opposed to the document's own type in the first column. The
    // extension is what ends up in the fiscal record as its invoice type.
    QTest::addColumn<int>("invoiceType");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("extension");
    QTest::newRow("sale") << 1 << 0 << "12.00" << "ПП";
    // The document is worth 12.00 like the others, but its payment is sent as 0.00.
    QTest::newRow("pro forma: amounts 0") << 4 << 1 << "0.00" << "ПП";
    QTest::newRow("copy") << 17 << 2 << "12.00" << "КП";
    QTest::newRow("training") << 16 << 3 << "12.00" << "ОП";
}

void TestSdcInvoice::invoiceKinds()
{
    QFETCH(int, type);
    QFETCH(int, invoiceType);
    QFETCH(QString, amount);
    QFETCH(QString, extension);
    std::unique_ptr<Document> document(SerbianSalesFixture::document(type, {{22, 1, 12}}, {{3, 12}}));
    const QJsonObject request = fiscalize(document.get());
    QVERIFY2(m_rs->lastError().isEmpty(), qPrintable(m_rs->lastError()));
    QCOMPARE(request.value("invoiceType").toInt(-1), invoiceType);
    // Payment type 3 is sent as 4 in every row; only the amount depends on the kind of document.
    QCOMPARE(request.value("payment").toArray(), (QJsonArray{QJsonObject{{"amount", amount}, {"paymentType", 4}}}));
    QCOMPARE(document->fiscal()->value("invoice_type").toString(), extension);
    QCOMPARE(document->fiscalId(), 41);
    // The query has no condition, so it also shows that one call stores one document and no second
    // row.
    QCOMPARE(m_db->cli(QStringLiteral("SELECT type_id, fiscal_id FROM document")),
             QStringList{QStringLiteral("%1|41").arg(type)});
}

void TestSdcInvoice::refundWithBuyerAndReference()
{
    std::unique_ptr<Document> document(SerbianSalesFixture::document(1, {{21, 2, 100}}, {{1, 200}}));
    // This option turns an ordinary sale of type 1 into a refund; the lines and payments are still
    // given as positive amounts.
    document->setDocumentOptionId(1);
    document->setCustomerId(5);
    // 2022-10-25 10:11:12 UTC; the first buyer option wins, the last reference.
    SerbianSalesFixture::relate(document.get(), "buyer-option", "CC-1", 0);
    // An hour older than the second reference, so the expected time also shows which one was
    // taken: this one would give 11:11:12.
    SerbianSalesFixture::relate(document.get(), "corrective", "OLD-1", 1666692672 - 3600);
    SerbianSalesFixture::relate(document.get(), "buyer-option", "CC-2", 0);
    SerbianSalesFixture::relate(document.get(), "corrective", "OLD-2", 1666692672);
    const QJsonObject request = fiscalize(document.get());
    QVERIFY2(m_rs->lastError().isEmpty(), qPrintable(m_rs->lastError()));

    QCOMPARE(request.value("transactionType").toInt(-1), 1);
    QCOMPARE(request.value("buyerId").toString(), QStringLiteral("10:123456789"));
    QCOMPARE(request.value("buyerCostCenterId").toString(), QStringLiteral("CC-1"));
    QCOMPARE(request.value("referentDocumentNumber").toString(), QStringLiteral("OLD-2"));
    QCOMPARE(request.value("referentDocumentDT").toString(), QStringLiteral("2022-10-25T12:11:12+02:00"));
    const QJsonObject item = request.value("items").toArray().at(0).toObject();
    // The sign goes on the quantity and the totals, while the unit price stays positive: -2 ×
    // 100.00 = -200.00.
    QCOMPARE(item.value("quantity").toString(), QStringLiteral("-2.000"));
    QCOMPARE(item.value("unitPrice").toString(), QStringLiteral("100.00"));
    QCOMPARE(item.value("totalAmount").toString(), QStringLiteral("-200.00"));
    QCOMPARE(request.value("payment").toArray(), (QJsonArray{QJsonObject{{"amount", "-200.00"}, {"paymentType", 1}}}));
    // The reference is also kept in the fiscal record, not only sent.
    QCOMPARE(document->fiscal()->subsequent(), QStringLiteral("OLD-2"));
    QCOMPARE(document->fiscal()->value("invoice_type").toString(), QStringLiteral("ПР"));
}

void TestSdcInvoice::refundWithoutCustomerNamesTheSeller()
{
    std::unique_ptr<Document> document(SerbianSalesFixture::document(1, {{22, 1, 50}}, {}));
    document->setDocumentOptionId(1);
    // With no customer set, the buyer is taken from the document's company, so buyerId carries
    // that company's number.
    document->setCompanyId(6);
    const QJsonObject request = fiscalize(document.get());
    QCOMPARE(request.value("buyerId").toString(), QStringLiteral("10:987654321"));
    QVERIFY(!request.contains("buyerCostCenterId"));
    // No payment: the controller still gets one.
    QCOMPARE(request.value("payment").toArray(), (QJsonArray{QJsonObject{{"amount", "0.00"}, {"paymentType", 0}}}));
    QVERIFY(document->fiscalId() != 0);
}

void TestSdcInvoice::advanceInvoice()
{
    // Worth 120, of which payment type 1 covers 60 and type 7 the other 60.
    std::unique_ptr<Document> document(SerbianSalesFixture::document(13, {{21, 1, 120}}, {{1, 60}, {7, 60}}));
    SerbianSalesFixture::relate(document.get(), "advance-date", "", 1666692672);
    const QJsonObject request = fiscalize(document.get());
    QVERIFY2(m_rs->lastError().isEmpty(), qPrintable(m_rs->lastError()));
    QCOMPARE(request.value("invoiceType").toInt(-1), 4);
    // Comes from the advance-date relation, not from the time at which the document is sent.
    QCOMPARE(request.value("dateAndTimeOfIssue").toString(), QStringLiteral("2022-10-25T12:11:12+02:00"));
    // The goods are not listed. A single item stands for the advance under their tax label, worth
    // the 60.00 paid now and not the full 120. Its quantity is the JSON number 1, whereas a sale
    // sends quantities as texts.
    QCOMPARE(request.value("items").toArray(),
             (QJsonArray{QJsonObject{{"name", QStringLiteral("10: Aванс")},
                                     {"quantity", 1},
                                     {"unitPrice", "60.00"},
                                     {"totalAmount", "60.00"},
                                     {"labels", QJsonArray{QString(QChar(0x0402))}}}}));
    // The part paid by an earlier advance is no payment of this invoice.
    QCOMPARE(request.value("payment").toArray(), (QJsonArray{QJsonObject{{"amount", "60.00"}, {"paymentType", 1}}}));
    QCOMPARE(document->fiscalId(), 41);
}

// The controller gets what the till charges: each item's unit price times
// its quantity is its total, and the totals make up the document's.
void TestSdcInvoice::itemsAgreeWithLines()
{
    // 10 %: a net price of 1.3636 multiplied back would give 1499.96.
    std::unique_ptr<Document> document(SerbianSalesFixture::document(
        1, {{22, 1000, 1.50}, {21, 2, 1.50}, {23, 99999, 0.15}, {21, 0.25, 3.99}}, {{1, 16503.85}}));
    // Item 21 occurs twice with different prices and has to stay two items.
    const QJsonObject request = fiscalize(document.get());
    QVERIFY2(m_rs->lastError().isEmpty(), qPrintable(m_rs->lastError()));
    const QJsonArray items = request.value("items").toArray();
    QCOMPARE(items.size(), 4);
    // The last one is rounded: 0.25 × 3.99 = 0.9975, which gives 1.00. Together they make 1500.00
    // + 3.00 + 14999.85 + 1.00 = 16503.85, the amount paid.
    const QStringList totals{"1500.00", "3.00", "14999.85", "1.00"};
    Decimal sum;
    for (int i = 0; i < items.size(); ++i) {
        const QJsonObject item = items.at(i).toObject();
        // Worked out from the texts as sent, with Decimal, so that no binary rounding can hide or
        // cause a difference of a cent.
        const Decimal quantity = Decimal::fromString(item.value("quantity").toString());
        const Decimal unit = Decimal::fromString(item.value("unitPrice").toString());
        QCOMPARE(item.value("totalAmount").toString(), totals.at(i));
        QCOMPARE((quantity * unit).toFixed(2), totals.at(i));
        sum += Decimal::fromString(totals.at(i));
    }
    // The sum of rounded items has to meet the document's own total, so rounding each item must
    // not shift the whole.
    QCOMPARE(sum.toFixed(2), QString::number(document->total(), 'f', 2));
}

void TestSdcInvoice::refusedDocumentsSendNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("customer");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown document type") << 9 << 21 << 0 << "Nepoznata vrsta računa";
    QTest::newRow("customer without identity type") << 1 << 21 << 2 << "Kupac nema podešenu vrstu identifikacije (PIB, JMBG, ...)";
    // Item errors stay in the job, where the operator sees them.
    QTest::newRow("rate differs from the controller's") << 1 << 25 << 0 << "";
    // Uses the advance type 13, because the name of the label matters only where an item is built
    // for the advance itself.
    QTest::newRow("advance label without a name") << 13 << 24 << 0 << "";
    QTest::newRow("item without tax") << 1 << 10 << 0 << "";
}

void TestSdcInvoice::refusedDocumentsSendNothing()
{
    QFETCH(int, type);
    QFETCH(int, item);
    QFETCH(int, customer);
    QFETCH(QString, error);
    // The payment always matches the line, so nothing but the row's own type, item or customer can
    // be the reason for the refusal.
    std::unique_ptr<Document> document(SerbianSalesFixture::document(type, {{item, 1, 10}}, {{1, 10}}));
    document->setCustomerId(customer);
    // An empty object means that the controller received no invoice.
    QCOMPARE(fiscalize(document.get()), QJsonObject());
    QCOMPARE(m_rs->lastError(), error);
    QCOMPARE(document->id(), 0);
    QCOMPARE(document->fiscalId(), 0);
    // Also true for a folder, so this shows that not even the journal's directory was created.
    QVERIFY(!QFile::exists("data/fiscal/journal"));
}

void TestSdcInvoice::controllerFailures_data()
{
    QTest::addColumn<QJsonObject>("mode");
    QTest::addColumn<QString>("error");
    // The error is searched for anywhere in the message, so a row needs to give only the part that
    // matters.
    QTest::newRow("refused with a message") << QJsonObject{{"answer", "message"}, {"message", "Neispravan zahtev"}}
                                            << "\"message\": \"Neispravan zahtev\"";
    QTest::newRow("not JSON") << QJsonObject{{"answer", "garbage"}} << "Odgovor kontrolera nije JSON objekat: <html>";
    QTest::newRow("no answer in time") << QJsonObject{{"answer", "silent"}} << "Kontroler nije odgovorio: ";
    // Answers that once passed for a signed invoice.
    const auto raw = [](int status, const char *body) {
        // Sends a status and body exactly as given, so a row can pair a success status with a
        // useless body or the other way round.
        return QJsonObject{{"answer", "raw"}, {"status", status}, {"body", QString::fromUtf8(body)}};
    };
    const QString unsigned_ = QStringLiteral("Odgovor kontrolera nije potpisan račun: polje ");
    QTest::newRow("empty object") << raw(200, "{}") << unsigned_ + "\"invoiceNumber\"";
    // A counter is not enough: the invoice number is missing, and it is the first member reported,
    // just as for the empty object.
    QTest::newRow("a counter alone") << raw(200, R"({"totalCounter": 42})") << unsigned_ + "\"invoiceNumber\"";
    // The body has both a counter and an invoice number, so only the HTTP status can give it away,
    // and the message has to name that status.
    QTest::newRow("server error page") << raw(500, R"({"totalCounter": 42, "invoiceNumber": "X-42"})")
                                       << "Kontroler je odgovorio HTTP statusom 500";
    QTest::newRow("not found page") << raw(404, "{}") << "Kontroler je odgovorio HTTP statusom 404";
}

void TestSdcInvoice::controllerFailures()
{
    QFETCH(QJsonObject, mode);
    QFETCH(QString, error);
    m_sdc->setMode(mode);
    // Keeps the row in which the controller stays silent short.
    m_rs->setTimeout(500);
    std::unique_ptr<Document> document(SerbianSalesFixture::document(1, {{21, 1, 100}}, {{1, 100}}));
    // Values of its own, so that anything taken over from a refused answer would show below.
    document->setNumber(3);
    document->setCode(QStringLiteral("1-3/2026"));
    const QDateTime issued = document->issueDate();
    m_rs->fiscalize(document.get());
    QVERIFY2(m_rs->lastError().contains(error), qPrintable(m_rs->lastError()));
    // Nothing of the answer reached the sale: its own number, code and
    // time stay, it is not saved and does not look fiscalized.
    QCOMPARE(document->id(), 0);
    QCOMPARE(document->number(), 3);
    QCOMPARE(document->code(), QStringLiteral("1-3/2026"));
    QCOMPARE(document->issueDate(), issued);
    QCOMPARE(document->fiscalId(), 0);
    QVERIFY(document->fiscal()->signature().isEmpty());
    QVERIFY(!document->fiscal()->isFiscalized());
    // A refused answer must not be filed, since the journal is later searched for the receipts of
    // unfinished sales.
    QVERIFY(!QFile::exists("data/fiscal/journal"));
}

void TestSdcInvoice::journalsAreNeverReplaced()
{
    // A controller that was reset gives the same counter twice.
    m_sdc->setMode({{"sameCounter", true}, {"totalCounter", 41}});
    std::unique_ptr<Document> first(SerbianSalesFixture::document(1, {{21, 1, 100}}, {{1, 100}}));
    std::unique_ptr<Document> second(SerbianSalesFixture::document(1, {{22, 1, 50}}, {{1, 50}}));
    m_rs->fiscalize(first.get());
    m_rs->fiscalize(second.get());
    QVERIFY2(m_rs->lastError().isEmpty(), qPrintable(m_rs->lastError()));
    QCOMPARE(first->fiscalId(), 41);
    QCOMPARE(second->fiscalId(), 41);
    QVERIFY(first->fiscal()->isFiscalized());
    QVERIFY(second->fiscal()->isFiscalized());
    QVERIFY(first->code() != second->code());
    // Read after the second sale, so this shows that the first journal still holds its own answer.
    // The second one went to a file with -2 added to the counter.
    QCOMPARE(readByPython(journalPath("41.json")).value("invoiceNumber").toString(),
             first->code());
    QCOMPARE(readByPython(journalPath("41-2.json")).value("invoiceNumber").toString(),
             second->code());
}

// A sale left under way finds the controller's answer in the journal,
// filed under the document, and takes the same values as when it was
// fiscalized; without an answer there, nothing is known.
void TestSdcInvoice::receiptOfASaleLeftUnderWay()
{
    std::unique_ptr<Document> document(SerbianSalesFixture::document(1, {{21, 2, 100}}, {{1, 200}}));
    // Saved first because the search needs the document's id, and the answer is filed under it.
    QVERIFY(document->dbSave());
    // Two seconds early, so that the answer written just after is not taken for one from before
    // the sale began.
    const QDateTime began = QDateTime::currentDateTime().addSecs(-2);
    // The completion holds the saves; the program stopped before it stored.
    document->setSaveHeld(true);
    fiscalize(document.get());
    QCOMPARE(document->fiscalId(), 41);
    std::unique_ptr<Document> stored(new Document);
    stored->dbLoad(document->id());
    QCOMPARE(stored->fiscalId(), 0);

    // Fills in the copy from the journal alone; the comparisons below, up to the whole fiscal
    // record, hold it against the document that was fiscalized.
    QCOMPARE(m_rs->findReceipt(stored.get(), QString(), began), Fiscalizer::ReceiptIssued);
    QCOMPARE(stored->fiscalId(), 41);
    QCOMPARE(stored->code(), document->code());
    QCOMPARE(stored->number(), document->number());
    QCOMPARE(stored->fiscal()->toJson(), document->fiscal()->toJson());

    std::unique_ptr<Document> other(SerbianSalesFixture::document(1, {{22, 1, 50}}, {{1, 50}}));
    // Has an id of its own but was never sent. The journal does hold a recent answer, which
    // belongs to the first sale and must not be given to this one.
    QVERIFY(other->dbSave());
    QCOMPARE(m_rs->findReceipt(other.get(), QString(), began), Fiscalizer::ReceiptUnknown);
    QVERIFY2(m_rs->lastError().startsWith(QStringLiteral("Žurnal nema odgovor kontrolera")), qPrintable(m_rs->lastError()));
}

void TestSdcInvoice::unwritableJournalFailsTheCall()
{
    // A file where the folder should be.
    QVERIFY(QDir().mkpath("data"));
    QFile blocker("data/fiscal");
    // Once data/fiscal is a plain file, the folder data/fiscal/journal cannot be created inside
    // it.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    std::unique_ptr<Document> document(SerbianSalesFixture::document(1, {{21, 1, 100}}, {{1, 100}}));
    // The request did go out and was answered, so this failure comes after the controller has
    // signed. The message names the invoice, while the document stays unsaved and without a fiscal
    // id.
    QVERIFY(!fiscalize(document.get()).isEmpty());
    QVERIFY2(m_rs->lastError().startsWith(QStringLiteral("Žurnal računa AB12CD34-AB12CD34-41 nije zapisan: ")),
             qPrintable(m_rs->lastError()));
    QCOMPARE(document->id(), 0);
    QCOMPARE(document->fiscalId(), 0);
}

void TestSdcInvoice::failedSaveIsReported()
{
    // Refuses the insert of the fiscal row inside the database, so the save fails after the
    // journal has been written.
    QVERIFY(m_db->execOne("CREATE TRIGGER fiscal_refused BEFORE INSERT ON fiscal "
                       "BEGIN SELECT RAISE(ABORT, 'fiscal row refused'); END"));
    std::unique_ptr<Document> document(SerbianSalesFixture::document(1, {{21, 1, 100}}, {{1, 100}}));
    QVERIFY(!fiscalize(document.get()).isEmpty());
    QVERIFY2(m_rs->lastError().startsWith(QStringLiteral("Fiskalizovani račun AB12CD34-AB12CD34-41 nije sačuvan")),
             qPrintable(m_rs->lastError()));
    // No document row may remain without its fiscal row.
    QCOMPARE(m_db->cli("SELECT count(*) FROM document"), QStringList{"0"});
    // The signed answer is kept in its journal.
    QVERIFY(QFile::exists("data/fiscal/journal/41.json"));
}

QTEST_MAIN(TestSdcInvoice)
#include "tst_sdcinvoice.moc"
