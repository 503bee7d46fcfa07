// The direct client of the tax authority: invoices, cash documents and the
// verification service against the imitation, which verifies every
// request's signature with xmlsec1 and the IIC with openssl.
#include "Decimal.h"
#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "EFIClient.h"
#include "EFIService.h"
#include "Fiscal.h"
#include "MontenegroFixture.h"
#include "OpenSSLCipher.h"
#include "PaymentTypeModel.h"

#include "EfiServiceImitation.h"
#include "FakeCipher.h"
#include "LogCapture.h"
#include "TempWorkDir.h"
#include "TestCertificates.h"
#include "TestEnv.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QTimer>
#include <QtTest>

// The request element of a sent body, canonicalized by xmllint with the
// Signature left out: what the digest must have been taken of.
static const char *extractScript = R"PY(
import sys, xml.dom.minidom
doc = xml.dom.minidom.parseString(sys.stdin.buffer.read())
body = [n for n in doc.documentElement.childNodes if n.nodeType == 1][0]
request = [n for n in body.childNodes if n.nodeType == 1][0]
for n in [n for n in request.childNodes if n.nodeType == 1 and n.tagName == 'Signature']:
    request.removeChild(n)
sys.stdout.buffer.write(request.toxml('utf-8'))
)PY";

// Sixty characters: 14 up to the last space, then 46 times x. That exceeds the 50 at which the
// sent name is expected to be cut, and the ampersand and angle brackets force escaping in the XML.
// There is no apostrophe in it, so init() can put it into an SQL literal as it stands.
static const QString longName = QString::fromUtf8("Čaj & <med> ž ") + QString(46, 'x');

// QtTest runs the private slots as cases, in the order declared, and a slot ending in _data
// supplies the rows of its namesake. Certificates and service are made once for the whole run,
// while the other members are rebuilt by init() before a case or row and dropped by cleanup()
// after it. The service's request count therefore keeps growing across cases, and a case has to
// compare it with a value taken at its own start.
class TestEfiInvoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void invoiceRegistered();
    void itemsAgreeWithLines();
    void buyer_data();
    void buyer();
    void cashDocuments_data();
    void cashDocuments();
    void otherKindNotSent();
    void faultLeavesNoCode();
    void secondFiscalizationRefused();
    void emptySignatureNotSent();
    void settingsCheck();
    void verification_data();
    void verification();

private:
    Document *fullInvoice();
    // The caller supplies the QDomDocument and must keep it alive: the returned element is a
    // handle into its tree, and the cases walk on from it to siblings and the parent.
    QDomElement sentInvoice(QDomDocument &doc) const;
    QString verifyBase() const;

    TestCertificates certificates;
    QScopedPointer<EfiServiceImitation> service;
    QScopedPointer<TempWorkDir> workDir;
    QScopedPointer<MontenegroFixture> fixture;
    // Never handed to the client by the code here; it only has to exist while the client signs.
    QScopedPointer<OpenSSLCipher> holder;
    QScopedPointer<EFIClient> client;
};

void TestEfiInvoice::initTestCase()
{
    QVERIFY2(certificates.make(), qPrintable(certificates.error()));
    service.reset(new EfiServiceImitation(certificates.path("cert.pem")));
    QVERIFY2(service->start(), qPrintable(service->error()));
}

// The working directory comes first and the client last, so what a later step relies on is already
// there; cleanup() takes them down in the opposite order.
void TestEfiInvoice::init()
{
    workDir.reset(new TempWorkDir);
    fixture.reset(new MontenegroFixture);
    QVERIFY2(fixture->isValid(), qPrintable(fixture->error()));
    QVERIFY(fixture->exec(QString("UPDATE item SET name = '%1' WHERE id = 3").arg(longName)));
    holder.reset(new OpenSSLCipher);
    holder->setCertificate(certificates.path("protected.p12"));
    holder->setPassword(TestCertificates::password());
    client.reset(new EFIClient);
    client->setObjectName("efi");
    client->setCompany("02888555");
    client->setStore("bu");
    client->setDevice("cr");
    client->setSoftware("ss123ss123");
    client->setServiceUrl(service->url());
    // The address carries a fragment here; verification() sets it again to try both forms.
    client->setVerifyUrl(verifyBase() + "#verify");
    // The service outlives the case, so a mode set by faultLeavesNoCode() or
    // secondFiscalizationRefused() would otherwise still shape the answers of the next one.
    service->setMode(QJsonObject());
}

// Releases in reverse order of init(). A pointer a case has already reset, as
// emptySignatureNotSent() does with holder, is null by now and resetting it again does nothing.
void TestEfiInvoice::cleanup()
{
    client.reset();
    holder.reset();
    fixture.reset();
    workDir.reset();
}

// Derives the verification address from the registration address by swapping the path /fs-v1 for
// /ic, so both follow the host and port the imitation got at start.
QString TestEfiInvoice::verifyBase() const
{
    return QString(service->url()).replace("/fs-v1", "/ic");
}

// Lines at 21 % (two), 7 % (discounted), an exempt 20 % line and a line of
// quantity 0 whose item has a long name with markup and non-ASCII letters.
Document *TestEfiInvoice::fullInvoice()
{
    // Issued a little earlier than now: the save between local signing and
    // sending moves an unclosed document's own issue time, and the invoice
    // must still carry the time that was signed.
    Document *document = MontenegroFixture::invoice(7, QDateTime::currentDateTime().addSecs(-30));
    // The fixture's invoice already holds two lines, items 1 and 2; the three merged below bring
    // it to the five that invoiceRegistered() counts.
    DocumentItemModel *lines = document->documentItemModel();
    lines->merge(LinesFixture::line(8, 1, 3.00));
    DocumentItem *exempt = LinesFixture::line(6, 1);
    exempt->setTaxExemptId(1);
    lines->merge(exempt);
    lines->merge(LinesFixture::line(3, 1));
    // Lines are picked by item id rather than by row, so the result does not depend on where
    // merge() put them.
    for (int i = 0; i < lines->rowCount(); ++i) {
        // This discount is why the bread line is expected to carry the attribute R while the
        // coffee line has none.
        if (lines->at(i)->itemId() == 2)
            lines->at(i)->setDiscount(0.01);
        if (lines->at(i)->itemId() == 3)
            lines->at(i)->setQuantity(0);
    }
    // A second payment beside the fixture's cash, so that PayMethods has two entries to list:
    // 17.10 in banknotes, then 5.00 by card.
    auto *card = new DocumentPayment;
    card->setPaymentType(PaymentTypeModel::instance()->type(4));
    card->setPrice(5);
    document->documentPaymentModel()->addRow(card);
    return document;
}

// Goes from the envelope to its first child element, the body, then to the request in it, and
// picks the Invoice there. For a body without an invoice, such as a cash document, the result is a
// null element.
QDomElement TestEfiInvoice::sentInvoice(QDomDocument &doc) const
{
    // Namespace processing is off, so elements are matched by their tag names as written.
    doc.setContent(service->lastBody(), false);
    return doc.documentElement().firstChildElement().firstChildElement().firstChildElement("Invoice");
}

void TestEfiInvoice::invoiceRegistered()
{
    QScopedPointer<Document> document(fullInvoice());
    const int before = service->requestCount();
    LogCapture log;
    log.setQuiet(true);
    client->fiscalize(document.data());
    QCOMPARE(service->requestCount(), before + 1);
    const QJsonObject record = service->lastRecord();
    // The imitation's verdicts are checked before the client's error, and the second argument
    // prints the checking tool's own output, which says more about a bad signature than the
    // client's message would.
    QVERIFY2(record.value("signature").toBool(), qPrintable(record.value("xmlsec").toString()));
    QVERIFY2(record.value("iic").toBool(), qPrintable(record.value("iicCheck").toString()));
    QVERIFY2(client->lastError().isEmpty(), qPrintable(client->lastError()));

    Fiscal *f = document->fiscal();
    QCOMPARE(f->code(), record.value("code").toString());
    QCOMPARE(document->fiscalId(), document->id());
    // Reads the row back from the database rather than from the object, so a code set in memory
    // but never saved fails here. Comparing with a one-element list also rejects a duplicate row.
    QCOMPARE(fixture->cli(QString("SELECT code FROM fiscal WHERE id = %1").arg(document->id())), QStringList{f->code()});

    QDomDocument doc;
    const QDomElement invoice = sentInvoice(doc);
    QVERIFY(!invoice.isNull());
    const int year = document->issueDate().date().year();
    // The number is made of store, order number, issue year and device, joined by slashes, which
    // is why bu and cr from init() reappear in it.
    QCOMPARE(invoice.attribute("InvNum"), QString("bu/7/%1/cr").arg(year));
    QCOMPARE(invoice.attribute("InvOrdNum"), QString("7"));
    // The IIC the till signed for the receipt is the one registered.
    QCOMPARE(invoice.attribute("IIC"), f->signature());
    QCOMPARE(invoice.attribute("IICSignature").size(), 512);
    // Sections count from zero, so index 2 is the third field of the signed line, and it must hold
    // the same order number as InvOrdNum.
    QCOMPARE(client->invoice().signatureLine().section('|', 2, 2), QString("7"));
    QCOMPARE(invoice.attribute("OperatorCode"), QString("op123op123"));
    QCOMPARE(invoice.attribute("TypeOfInv"), QString("CASH"));
    QCOMPARE(invoice.attribute("IsIssuerInVAT"), QString("true"));
    QCOMPARE(invoice.attribute("IsSimplifiedInv"), QString("false"));
    QCOMPARE(invoice.attribute("TotPrice"), EFIService::amountText(document->total(), 2));
    QCOMPARE(invoice.attribute("TaxFreeAmt"), QString("0.00"));
    // Header stands before Invoice under the same request element. For an invoice that is not a
    // subsequent delivery the two times are equal, although the document was issued 30 seconds
    // before sending.
    const QDomElement header = invoice.previousSiblingElement("Header");
    QCOMPARE(header.attribute("SendDateTime"), invoice.attribute("IssueDateTime"));
    QVERIFY(!header.hasAttribute("SubseqDelivType"));

    QStringList children;
    for (QDomElement e = invoice.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        children << e.tagName();
    // Compares names and order together. No Buyer appears because fullInvoice() sets no customer.
    QCOMPARE(children, QStringList({"Items", "SameTaxes", "PayMethods", "Seller"}));

    // Keyed by name so that the checks need no row order. Two items of the same name would
    // collapse into one entry, which the size check would show.
    QMap<QString, QDomElement> items;
    for (QDomElement i = invoice.firstChildElement("Items").firstChildElement("I"); !i.isNull(); i = i.nextSiblingElement())
        items.insert(i.attribute("N"), i);
    QCOMPARE(items.size(), 5);
    const QDomElement bread = items.value("Hljeb");
    QCOMPARE(bread.attribute("VR"), QString("7.00"));
    QCOMPARE(bread.attribute("Q"), QString("2.000"));
    QVERIFY(bread.hasAttribute("R"));
    QVERIFY(!items.value("Kafa").hasAttribute("R"));
    QCOMPARE(items.value("Kafa").attribute("VR"), QString("21.00"));
    // An exempt line keeps its nominal rate of 20.00 and names the exemption in EX, while its tax
    // amount is zero.
    const QDomElement exempt = items.value("Ulje");
    QCOMPARE(exempt.attribute("EX"), QString("PDV-O"));
    QCOMPARE(exempt.attribute("VR"), QString("20.00"));
    QCOMPARE(exempt.attribute("VA"), QString("0.0000"));
    // The first 50 of 60 characters: the 14 of the mixed beginning and 36 of the x. The parser has
    // already undone the escaping, so the plain text is compared.
    const QDomElement zero = items.value(longName.left(50));
    QCOMPARE(zero.attribute("Q"), QString("0.000"));
    QCOMPARE(zero.attribute("U"), QString("kg"));
    // With quantity 0 the unit price still goes out as 5.0000, and just the line total becomes
    // zero.
    QCOMPARE(zero.attribute("UPA"), QString("5.0000"));
    QCOMPARE(zero.attribute("PA"), QString("0.0000"));

    // Groups in text order of their keys; the totals are their cent sums.
    QStringList keys;
    // Number of items per group, in the same order as keys: the quantity 0 line counts as one in
    // 0.00, and 21.00 has two.
    QList<int> counts;
    // Adding doubles may leave a tiny binary error, which disappears when amountText() formats the
    // sum to two places.
    double withoutTax = 0;
    double tax = 0;
    for (QDomElement s = invoice.firstChildElement("SameTaxes").firstChildElement(); !s.isNull(); s = s.nextSiblingElement()) {
        keys << s.attribute("VATRate") + s.attribute("ExemptFromVAT");
        counts << s.attribute("NumOfItems").toInt();
        withoutTax += s.attribute("PriceBefVAT").toDouble();
        tax += s.attribute("VATAmt").toDouble();
    }
    // Text order puts 21.00 before 7.00, since the character 2 sorts before 7; sorting by numeric
    // rate would turn the two round.
    QCOMPARE(keys, QStringList({"0.00", "20.00PDV-O", "21.00", "7.00"}));
    QCOMPARE(counts, QList<int>({1, 1, 2, 1}));
    QCOMPARE(invoice.attribute("TotPriceWoVAT"), EFIService::amountText(withoutTax, 2));
    QCOMPARE(invoice.attribute("TotVATAmt"), EFIService::amountText(tax, 2));

    QStringList methods;
    for (QDomElement p = invoice.firstChildElement("PayMethods").firstChildElement(); !p.isNull(); p = p.nextSiblingElement())
        methods << p.attribute("Type") + " " + p.attribute("Amt");
    QCOMPARE(methods, QStringList({"BANKNOTE 17.10", "CARD 5.00"}));
    const QDomElement seller = invoice.firstChildElement("Seller");
    QCOMPARE(seller.attribute("Name"), QString("Prodavnica"));
    QCOMPARE(seller.attribute("IDNum"), QString("02888555"));

    // The digest is that of an independent exclusive canonicalization.
    int exitCode = -1;
    // The script drops the Signature because the digest is taken before there is one; left in, the
    // hash could not match.
    const QByteArray request = TestEnv::run(TestEnv::python(), {"-c", extractScript}, service->lastBody(), &exitCode);
    QCOMPARE(exitCode, 0);
    // Written to a file because xmllint is given a file name here, not standard input.
    QFile file(workDir->filePath("request.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(request);
    file.close();
    const QByteArray canonical = TestEnv::run("xmllint", {"--exc-c14n", file.fileName()}, QByteArray(), &exitCode);
    QCOMPARE(exitCode, 0);
    // Signature is a child of the request, beside Invoice, so the path goes up to the parent
    // first.
    const QString digest = invoice.parentNode().firstChildElement("Signature").firstChildElement("SignedInfo")
                               .firstChildElement("Reference").firstChildElement("DigestValue").text();
    QCOMPARE(digest, QString::fromLatin1(QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toBase64()));
}

// Each item's price, quantity, base, tax and total agree with the line as
// the till charged it, and base and tax add up per tax group and in all.
void TestEfiInvoice::itemsAgreeWithLines()
{
    QScopedPointer<Document> document(MontenegroFixture::invoice(8, QDateTime::currentDateTime().addSecs(-30)));
    DocumentItemModel *lines = document->documentItemModel();
    // 10 %: a net price of 1.3636 multiplied back would give 1499.96.
    lines->addItemId(7, 1000);
    lines->addItemId(1, 2);
    lines->addItemId(2, 3);
    lines->addItemId(6, 2);
    // Starts at row 2 because rows 0 and 1 are the fixture's own lines and keep their prices; the
    // four added above get 1.50.
    for (int row = 2; row < lines->rowCount(); ++row)
        lines->setItemPrice(1.50, row);
    // Row 4 is item 2 with quantity 3, so 4.50 less 10 % leaves 4.05. Inserting a line earlier
    // would shift this index and the ones below.
    lines->at(4)->addDiscount(LinesFixture::discount(1)); // 10 % off 3 x 1.50
    lines->at(5)->setTaxExemptId(1);
    // Has to follow the price, discount and exemption changes, as each of them can move the total
    // being paid.
    document->documentPaymentModel()->at(0)->setPrice(document->total());
    LogCapture log;
    log.setQuiet(true);
    client->fiscalize(document.data());
    QVERIFY2(client->lastError().isEmpty(), qPrintable(client->lastError()));

    QDomDocument doc;
    const QDomElement invoice = sentInvoice(doc);
    // Parses the attribute text into Decimal, so the sums below are formed from the decimals
    // actually sent and not from doubles.
    const auto dec = [](const QDomElement &e, const char *name) { return Decimal::fromString(e.attribute(name)); };
    QMap<QString, Decimal> groupTotals;
    // Advances together with the item element in the loop header, which pairs the n-th sent item
    // with the n-th line; the comparison relies on items being sent in line order.
    int row = 0;
    for (QDomElement i = invoice.firstChildElement("Items").firstChildElement("I"); !i.isNull();
         i = i.nextSiblingElement(), ++row) {
        const DocumentItem *line = lines->at(row);
        QCOMPARE(i.attribute("PA"), Decimal::fromDouble(line->total()).toFixed(4));
        QCOMPARE((dec(i, "PB") + dec(i, "VA")).toFixed(4), i.attribute("PA"));
        // Without a discount the price after tax times the quantity is the total.
        if (!i.hasAttribute("R") && !i.hasAttribute("EX"))
            QCOMPARE((dec(i, "UPA") * dec(i, "Q")).toFixed(4), i.attribute("PA"));
        // The key joins rate and exemption, for example 20.00PDV-O, the same text the SameTaxes
        // loop builds from VATRate and ExemptFromVAT.
        groupTotals[i.attribute("VR") + i.attribute("EX")] += dec(i, "PA");
    }
    // Two fixture lines and four added ones. Without this check, a missing Items element would
    // skip the loop and its comparisons would pass unnoticed.
    QCOMPARE(row, 6);
    QCOMPARE(lines->at(2)->total(), 1500.0);
    for (QDomElement s = invoice.firstChildElement("SameTaxes").firstChildElement(); !s.isNull(); s = s.nextSiblingElement()) {
        const QString key = s.attribute("VATRate") + s.attribute("ExemptFromVAT");
        // Items carry four decimals and groups two, so both sides are brought to cents before
        // comparing.
        QCOMPARE((dec(s, "PriceBefVAT") + dec(s, "VATAmt")).toFixed(2), groupTotals.value(key).toFixed(2));
    }
    QCOMPARE((dec(invoice, "TotPriceWoVAT") + dec(invoice, "TotVATAmt")).toFixed(2), invoice.attribute("TotPrice"));
    // The fixture's lines give 17.10, item 7 gives 1500.00, item 1 gives 3.00, the discounted item
    // 2 gives 4.05, and the exempt item 6 gives 2.50, which is 3.00 with its 20 % tax taken out.
    QCOMPARE(invoice.attribute("TotPrice"), QStringLiteral("1526.65"));
}

// An empty buyer column means no Buyer element is expected at all, whereas two bare bars mean an
// element whose name, ID type and number are empty, as for an id that is not found.
void TestEfiInvoice::buyer_data()
{
    QTest::addColumn<int>("customer");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("buyer");
    QTest::newRow("no customer") << 0 << QString() << QString();
    QTest::newRow("customer with tax number") << 2 << "K02" << "Kupac|TIN|K02";
    QTest::newRow("customer without code") << 2 << "" << "Kupac||";
    QTest::newRow("customer not found") << 99 << QString() << "||";
}

void TestEfiInvoice::buyer()
{
    QFETCH(int, customer);
    QFETCH(QString, code);
    QFETCH(QString, buyer);
    // The fixture's subject 2 already has the code K02, so only the absence of a code needs
    // preparing. The update also runs for customers 0 and 99, where it has no bearing on the
    // outcome.
    if (code.isEmpty())
        QVERIFY(fixture->exec("UPDATE subject SET code = NULL WHERE id = 2"));
    QScopedPointer<Document> document(MontenegroFixture::invoice(3, QDateTime::currentDateTime()));
    document->setCustomerId(customer);
    LogCapture log;
    log.setQuiet(true);
    // Calls registerInvoice() directly instead of fiscalize(); a non-empty return value is the
    // sign of success.
    QVERIFY2(!client->registerInvoice(document.data()).isEmpty(), qPrintable(client->lastError()));
    QDomDocument doc;
    const QDomElement element = sentInvoice(doc).firstChildElement("Buyer");
    QCOMPARE(element.isNull(), buyer.isEmpty());
    if (!buyer.isEmpty())
        QCOMPARE(element.attribute("Name") + "|" + element.attribute("IDType") + "|" + element.attribute("IDNum"), buyer);
}

// Document type 9 must go out as INITIAL and type 10 as WITHDRAW. The last row adds a reason for
// late delivery, which has to reach the header.
void TestEfiInvoice::cashDocuments_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("subsequent");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("cashAmt");
    QTest::newRow("deposit") << 9 << 150.0 << QString() << "INITIAL" << "150.00";
    QTest::newRow("withdrawal") << 10 << 50.0 << QString() << "WITHDRAW" << "50.00";
    QTest::newRow("late deposit") << 9 << 20.0 << "NOINTERNET" << "INITIAL" << "20.00";
}

void TestEfiInvoice::cashDocuments()
{
    QFETCH(int, type);
    QFETCH(double, amount);
    QFETCH(QString, subsequent);
    QFETCH(QString, operation);
    QFETCH(QString, cashAmt);
    QScopedPointer<Document> document(MontenegroFixture::cash(type, amount, QDateTime::currentDateTime()));
    document->fiscal()->setSubsequent(subsequent);
    // Taken before fiscalizing, so the comparison is with the time the document was handed over
    // with, even if it is changed on the way.
    const QString changed = EFIService::dtString(document->issueDate());
    LogCapture log;
    log.setQuiet(true);
    client->fiscalize(document.data());
    QVERIFY2(client->lastError().isEmpty(), qPrintable(client->lastError()));
    const QJsonObject record = service->lastRecord();
    QVERIFY2(record.value("signature").toBool(), qPrintable(record.value("xmlsec").toString()));
    QCOMPARE(document->fiscal()->code(), record.value("code").toString());
    QVERIFY(document->fiscalId() != 0);

    QDomDocument doc;
    doc.setContent(service->lastBody(), false);
    const QDomElement request = doc.documentElement().firstChildElement().firstChildElement();
    const QDomElement deposit = request.firstChildElement("CashDeposit");
    QCOMPARE(deposit.attribute("Operation"), operation);
    QCOMPARE(deposit.attribute("CashAmt"), cashAmt);
    QCOMPARE(deposit.attribute("ChangeDateTime"), changed);
    QCOMPARE(request.firstChildElement("Header").attribute("SubseqDelivType"), subsequent);
    // attribute() returns an empty string both for a missing and for an empty attribute, so the
    // presence has to be checked separately.
    QCOMPARE(request.firstChildElement("Header").hasAttribute("SubseqDelivType"), !subsequent.isEmpty());
}

// Type 3 is neither an invoice nor a cash document: the client must refuse it with an error before
// anything is sent, leaving code and fiscal id unset.
void TestEfiInvoice::otherKindNotSent()
{
    QScopedPointer<Document> document(MontenegroFixture::invoice(4, QDateTime::currentDateTime()));
    document->setTypeId(3);
    const int before = service->requestCount();
    LogCapture log;
    log.setQuiet(true);
    client->fiscalize(document.data());
    QCOMPARE(service->requestCount(), before);
    QVERIFY(document->fiscal()->code().isEmpty());
    QCOMPARE(document->fiscalId(), 0);
    QCOMPARE(client->lastError(), QString("Dokument vrste 3 se ne registruje kod poreske uprave"));
}

void TestEfiInvoice::faultLeavesNoCode()
{
    // The fault text holds a dash and a letter outside ASCII, so the comparison below also shows
    // that the answer is decoded correctly.
    service->setMode(QJsonObject{{"answer", "fault"}, {"faultstring", QString::fromUtf8("Neispravan PIB – ž")}});
    QScopedPointer<Document> document(MontenegroFixture::invoice(5, QDateTime::currentDateTime()));
    LogCapture log;
    log.setQuiet(true);
    client->fiscalize(document.data());
    QCOMPARE(client->lastError(), QString::fromUtf8("Neispravan PIB – ž"));
    QVERIFY(document->fiscal()->code().isEmpty());
    QCOMPARE(document->fiscalId(), 0);
    // Signed locally all the same: the receipt counts as fiscalized.
    QCOMPARE(document->fiscal()->signature().size(), 32);
}

// While the service keeps the first fiscalization waiting, the same
// document handed over again is refused without a second request.
void TestEfiInvoice::secondFiscalizationRefused()
{
    // The three times must stay in this order: the second call at 500 ms, the client's timeout at
    // 1500 ms, the end of the service's silence at 3 s. Otherwise the second call would not meet a
    // request still waiting.
    service->setMode(QJsonObject{{"answer", "silent"}, {"seconds", 3}});
    client->setTimeout(1500);
    // A number no other case uses: a request an earlier case left in flight
    // may still be counted by the service while this one runs.
    QScopedPointer<Document> document(MontenegroFixture::invoice(606, QDateTime::currentDateTime()));
    const int before = service->requestCount();
    QString refusal;
    // Fires inside the outer fiscalize(), which therefore has to process events while it waits.
    // The refusal is copied at once because the outer call replaces the last error when it times
    // out.
    QTimer::singleShot(500, this, [&] {
        client->fiscalize(document.data());
        refusal = client->lastError();
    });
    LogCapture log;
    log.setQuiet(true);
    client->fiscalize(document.data());
    QCOMPARE(refusal, QString::fromUtf8("Fiskalizacija ovog dokumenta je već u toku, ponovljeni zahtjev je odbijen"));
    QCOMPARE(client->lastError(), QString("Servis poreske uprave nije odgovorio u roku od 1500 ms"));
    int sent = 0;
    // Counts the bodies bearing this invoice number instead of comparing totals, which a late
    // request of another case could raise. Bodies are numbered from 1, so the first new one is
    // before + 1.
    for (int n = before + 1; n <= service->requestCount(); ++n)
        sent += service->body(n).contains("InvOrdNum=\"606\"");
    QCOMPARE(sent, 1);
    QVERIFY(document->fiscal()->code().isEmpty());
    // The timeout must also end the busy state, or later documents would be refused as well.
    QVERIFY(!client->busy());
}

void TestEfiInvoice::emptySignatureNotSent()
{
    // The real cipher goes away before the fake one appears, so the client meets just the one
    // whose signature is empty.
    holder.reset();
    FakeCipher fake;
    fake.signature.clear();
    QScopedPointer<Document> document(MontenegroFixture::invoice(12, QDateTime::currentDateTime()));
    const int before = service->requestCount();
    LogCapture log;
    log.setQuiet(true);
    QVERIFY(client->registerInvoice(document.data()).isEmpty());
    QCOMPARE(client->lastError(), QString::fromUtf8("Račun nije potpisan: potpis sertifikatom je prazan"));
    QCOMPARE(service->requestCount(), before);
    // An IIC left on the invoice would look like a signed one, so a failed signing must leave it
    // empty too.
    QVERIFY(client->invoice().iic().isEmpty());
}

// init() sets no company name, so the first isValid() fails on exactly that; once it is set, the
// same client passes with the certificate held by holder.
void TestEfiInvoice::settingsCheck()
{
    client->setMaintainerCode("mm123mm123");
    client->setTcrIntId("ENU-1");
    LogCapture log;
    log.setQuiet(true);
    QVERIFY(!client->isValid());
    QCOMPARE(client->lastError(), QString("Nije postavljen naziv preduzeca"));
    client->setCompanyName("Test d.o.o.");
    QVERIFY(holder->isValid());
    QVERIFY(client->isValid());
    QCOMPARE(client->property("companyName").toString(), QString("Test d.o.o."));
}

// An empty iic stands for an invoice the case registers itself; the other values are sent as they
// are. An unknown invoice and an array answer both count as nothing found without an error, while
// a refusal and a non-JSON answer set one.
void TestEfiInvoice::verification_data()
{
    QTest::addColumn<QString>("iic");
    QTest::addColumn<bool>("fragment");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("found");
    QTest::newRow("registered invoice") << QString() << true << QString() << true;
    QTest::newRow("link without fragment") << QString() << false << QString() << true;
    QTest::newRow("no such invoice") << "0123" << true << QString() << false;
    QTest::newRow("refused") << "greska" << true << "Neispravan IKOF" << false;
    QTest::newRow("array") << "niz" << true << QString() << false;
    QTest::newRow("not JSON") << "tekst" << true << QString::fromUtf8("Primljeni dokument nije u očekivanom formatu (JSON) ")
                              << false;
}

void TestEfiInvoice::verification()
{
    QFETCH(QString, iic);
    QFETCH(bool, fragment);
    QFETCH(QString, error);
    QFETCH(bool, found);
    LogCapture log;
    log.setQuiet(true);
    if (iic.isEmpty()) {
        QScopedPointer<Document> document(MontenegroFixture::invoice(21, QDateTime::currentDateTime()));
        client->fiscalize(document.data());
        QVERIFY2(!document->fiscal()->code().isEmpty(), qPrintable(client->lastError()));
        // The locally signed IIC replaces the empty column value, so the checks below work alike
        // for both kinds of row.
        iic = document->fiscal()->signature();
    }
    client->setVerifyUrl(fragment ? verifyBase() + "#verify" : verifyBase());
    // Clears the client's last error, so that what is compared afterwards comes from
    // checkTaxPortal().
    client->setLastError(QString());
    // A fixed offset of 3600 seconds, written +01:00, keeps the expected text independent of the
    // time zone of the machine.
    const QDateTime created(QDate(2021, 3, 5), QTime(14, 7, 9), Qt::OffsetFromUTC, 3600);
    const QJsonObject answer = client->checkTaxPortal(iic, created);
    QCOMPARE(client->lastError(), error);
    QCOMPARE(answer.value("iic").toString(), found ? iic : QString());
    if (found)
        QCOMPARE(answer.value("totalPrice").toDouble(), 17.1);

    // The verification came after the registration, so the last record is that of the
    // verification. Its path must be the same with and without the fragment.
    const QJsonObject record = service->lastRecord();
    QCOMPARE(record.value("path").toString(), QString("/ic/api/verifyInvoice"));
    QCOMPARE(record.value("contentType").toString(), QString("application/x-www-form-urlencoded"));
    const QJsonObject form = record.value("form").toObject();
    QCOMPARE(form.value("iic").toString(), iic);
    QCOMPARE(form.value("tin").toString(), QString("02888555"));
    // The offset's plus sign survives the form encoding.
    QCOMPARE(form.value("dateTimeCreated").toString(), QString("2021-03-05T14:07:09+01:00"));
    // The order of the fields shows only in the raw body, as QJsonObject keeps its keys sorted.
    QVERIFY(record.value("raw").toString().startsWith("iic="));
}

// Supplies main() with an application object, which the timer and the network waiting need. The
// moc file is included after it because the Q_OBJECT class is declared in a source file and not in
// a header.
QTEST_MAIN(TestEfiInvoice)
#include "tst_efiinvoice.moc"
