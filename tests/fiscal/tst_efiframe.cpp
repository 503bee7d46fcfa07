/*
 * Runs fiscal requests through the frame against a local imitation of the service and reads back
 * what that service received. The imitation is started once and keeps counting requests, so tests
 * compare with a count taken beforehand. The holder, owner, frame and request builder are new for
 * each run of a test function. The frame is never handed the holder, which has to be alive as the
 * current Cipher instance, and failures show up as text in the owner's lastError(). Tests then
 * compare returned codes with the service's last record and the sent body.
 */
#include "EFIRequests.h"
#include "EFIService.h"
#include "EFISoapFrame.h"
#include "OpenSSLCipher.h"

#include "EfiServiceImitation.h"
#include "FakeCipher.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "TempWorkDir.h"
#include "TestCertificates.h"
#include "TestEnv.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QTcpServer>
#include <QTimeZone>
#include <QtTest>

// Takes the request element out of a sent body and canonicalizes it with
// xmllint, the Signature left out: what the digest must have been taken of.
static const char *extractScript = R"PY(
import sys, xml.dom.minidom
doc = xml.dom.minidom.parseString(sys.stdin.buffer.read())
body = [n for n in doc.documentElement.childNodes if n.nodeType == 1][0]
request = [n for n in body.childNodes if n.nodeType == 1][0]
for n in [n for n in request.childNodes if n.nodeType == 1 and n.tagName == 'Signature']:
    request.removeChild(n)
sys.stdout.buffer.write(request.toxml('utf-8'))
)PY";

class TestEfiFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cashRegistration_data();
    void cashRegistration();
    void tcrRegistration();
    void digestMatchesXmllint();
    void requestsWithoutExchange();
    void eachRequestItsOwnUuid();
    void invoiceThroughFrame_data();
    void invoiceThroughFrame();
    void unusableReplies_data();
    void unusableReplies();
    void foreignSignatureRefused();
    void unsignedRequestNotSent_data();
    void unsignedRequestNotSent();
    void boundedWait();
    void oneExchangeAtATime();
    void tlsVerifiedByDefault();
    void connectionRefused();

private:
    // Returns the request element of a sent envelope. The caller supplies doc because QDom
    // elements only refer into the tree of their document, which has to stay alive while they are
    // read.
    QDomElement sentRequest(const QByteArray &body, QDomDocument &doc);

    TestCertificates certificates;
    // Shared by the test functions; a changed answer mode therefore lasts until init() clears it.
    QScopedPointer<EfiServiceImitation> service;
    QScopedPointer<OpenSSLCipher> holder;
    QScopedPointer<Object> owner;
    QScopedPointer<EFISoapFrame> frame;
    QScopedPointer<EFIRequests> requests;
    EFISettings settings;
};

void TestEfiFrame::initTestCase()
{
    QVERIFY2(certificates.make(), qPrintable(certificates.error()));
    // The imitation checks signatures against this certificate, so requests signed from
    // protected.p12 pass and those from other.p12 are refused.
    service.reset(new EfiServiceImitation(certificates.path("cert.pem")));
    QVERIFY2(service->start(), qPrintable(service->error()));
    settings.company = "02888555";
    settings.store = "tt123tt123";
    settings.device = "kk123kk123";
    settings.software = "ss123ss123";
    settings.maintainerCode = "mm123mm123";
    settings.tcrIntId = "ENU-1";
    settings.companyName = "Test d.o.o.";
}

// Qt Test calls this before every data row as well, so no row sees the holder, errors or answer
// mode left by the one before.
void TestEfiFrame::init()
{
    holder.reset(new OpenSSLCipher);
    holder->setCertificate(certificates.path("protected.p12"));
    holder->setPassword(TestCertificates::password());
    owner.reset(new Object);
    owner->setObjectName("efi");
    frame.reset(new EFISoapFrame(owner.data()));
    frame->setServiceUrl(service->url());
    requests.reset(new EFIRequests(*frame));
    // An empty object returns the service to its normal answers after a test that asked for faults
    // or silence.
    service->setMode(QJsonObject());
}

// Releases in the reverse order of creation. Dropping the holder here also matters for the next
// init(): reset(new ...) would otherwise construct the new holder while the old one still lives,
// and the older one stays the Cipher instance.
void TestEfiFrame::cleanup()
{
    requests.reset();
    frame.reset();
    owner.reset();
    holder.reset();
}

QDomElement TestEfiFrame::sentRequest(const QByteArray &body, QDomDocument &doc)
{
    // Without namespace processing, tag names keep their prefixes and xmlns stays readable as an
    // ordinary attribute, which cashRegistration() relies on.
    doc.setContent(body, false);
    // Goes from the Envelope to its first element, the Body, and on to the request. A body that
    // does not parse gives a null element with an empty tag name.
    return doc.documentElement().firstChildElement().firstChildElement();
}

void TestEfiFrame::cashRegistration_data()
{
    QTest::addColumn<bool>("withdrawal");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("subsequent");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("cashAmt");
    QTest::newRow("deposit") << false << 150.0 << QString() << "INITIAL" << "150.00";
    QTest::newRow("withdrawal") << true << 50.0 << QString() << "WITHDRAW" << "50.00";
    // Sent amounts are rounded to two decimals: 1234.567 goes out as 1234.57. This is also the row
    // with a reason for late delivery.
    QTest::newRow("late deposit") << false << 1234.567 << "NOINTERNET" << "INITIAL" << "1234.57";
}

// Sent hours after the deposit happened, the request still carries the
// deposit's time, verifies with xmlsec1, and the issued FCDC comes back.
void TestEfiFrame::cashRegistration()
{
    QFETCH(bool, withdrawal);
    QFETCH(double, amount);
    QFETCH(QString, subsequent);
    QFETCH(QString, operation);
    QFETCH(QString, cashAmt);

    // The clock stands three hours later, at 10:30, so a request stamped with the current time
    // instead of the deposit's 07:30 would be caught.
    const QDateTime when(QDate(2021, 3, 5), QTime(7, 30, 0), QTimeZone("Europe/Podgorica"));
    FixedClock clock(when.addSecs(3 * 3600));
    const int before = service->requestCount();
    const QString code = withdrawal ? requests->registerWithdraw(settings, amount, when, subsequent)
                                    : requests->registerDeposit(settings, amount, when, subsequent);
    QCOMPARE(service->requestCount(), before + 1);
    const QJsonObject record = service->lastRecord();
    // Checked before the code, because xmlsec's own output explains a refused request better than
    // an empty code does.
    QVERIFY2(record.value("signature").toBool(), qPrintable(record.value("xmlsec").toString()));
    QVERIFY2(!code.isEmpty(), qPrintable(owner->lastError()));
    QCOMPARE(code, record.value("code").toString());
    QCOMPARE(frame->responseCode(), code);
    // Deposits and withdrawals share this operation; only the Operation attribute tells them
    // apart.
    QCOMPARE(frame->operationName(), QByteArray("registerCashDeposit"));
    QCOMPARE(record.value("contentType").toString(), QString("text/xml"));
    QCOMPARE(record.value("path").toString(), QString("/fs-v1"));

    QDomDocument doc;
    const QDomElement request = sentRequest(service->lastBody(), doc);
    QCOMPARE(request.tagName(), QString("RegisterCashDepositRequest"));
    QCOMPARE(request.attribute("xmlns"), QString(EFIService::schemaNamespace));
    const QDomElement header = request.firstChildElement();
    QCOMPARE(header.tagName(), QString("Header"));
    QCOMPARE(header.attribute("SendDateTime"), QString("2021-03-05T07:30:00+01:00"));
    // attribute() returns an empty string for a missing attribute too, so only hasAttribute()
    // shows that no empty one was sent.
    QCOMPARE(header.hasAttribute("SubseqDelivType"), !subsequent.isEmpty());
    QCOMPARE(header.attribute("SubseqDelivType"), subsequent);
    QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                .match(header.attribute("UUID")).hasMatch());
    // Walking by siblings also fixes the order: Header, CashDeposit, Signature.
    const QDomElement deposit = header.nextSiblingElement();
    QCOMPARE(deposit.tagName(), QString("CashDeposit"));
    QCOMPARE(deposit.attribute("ChangeDateTime"), header.attribute("SendDateTime"));
    QCOMPARE(deposit.attribute("CashAmt"), cashAmt);
    QCOMPARE(deposit.attribute("Operation"), operation);
    QCOMPARE(deposit.attribute("IssuerTIN"), settings.company);
    QCOMPARE(deposit.attribute("TCRCode"), settings.device);
    QCOMPARE(deposit.nextSiblingElement().tagName(), QString("Signature"));
    QCOMPARE(requests->dateTimeText(), header.attribute("SendDateTime"));
    // The builder keeps the amount as given, 1234.567 in the last row, although the message
    // carried 1234.57.
    QCOMPARE(requests->cashAmount(), amount);
}

// Codes holding markup characters and letters outside ASCII are signed as
// the service reads them.
void TestEfiFrame::tcrRegistration()
{
    EFISettings odd = settings;
    odd.store = QString::fromUtf8("Radnja \"Čađ\" & <sin>");
    // An XML parser reads a bare tab in an attribute value as a space, so the tab comes back only
    // if it was sent as a character reference.
    odd.tcrIntId = QString::fromUtf8("kasa ž\t1");
    const QString code = requests->registerTCR(odd);
    const QJsonObject record = service->lastRecord();
    QVERIFY2(record.value("signature").toBool(), qPrintable(record.value("xmlsec").toString()));
    QCOMPARE(code, record.value("code").toString());
    QVERIFY(QRegularExpression("^[a-z]{2}[0-9]{3}[a-z]{2}[0-9]{3}$").match(code).hasMatch());
    QCOMPARE(frame->operationName(), QByteArray("registerTCR"));

    QDomDocument doc;
    const QDomElement request = sentRequest(service->lastBody(), doc);
    QCOMPARE(request.tagName(), QString("RegisterTCRRequest"));
    const QDomElement tcr = request.firstChildElement();
    QCOMPARE(tcr.tagName(), QString("TCR"));
    QCOMPARE(tcr.attribute("BusinUnitCode"), odd.store);
    QCOMPARE(tcr.attribute("IssuerTIN"), odd.company);
    QCOMPARE(tcr.attribute("MaintainerCode"), odd.maintainerCode);
    QCOMPARE(tcr.attribute("SoftCode"), odd.software);
    QCOMPARE(tcr.attribute("TCRIntID"), odd.tcrIntId);
    QCOMPARE(tcr.attribute("Type"), QString("REGULAR"));
    QCOMPARE(tcr.nextSiblingElement().tagName(), QString("Signature"));
}

// Recomputes the digest with other tools: Python cuts the request out of the sent body without its
// Signature, xmllint canonicalizes it, and SHA-256 of that must equal the DigestValue that was
// sent.
void TestEfiFrame::digestMatchesXmllint()
{
    QVERIFY(!requests->registerDeposit(settings, 20, QDateTime::currentDateTime(), "SERVICE").isEmpty());
    const QByteArray body = service->lastBody();
    QVERIFY(body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<"));
    // The only line break follows the XML declaration. White space between elements would count as
    // content of the request and enter the digest.
    QCOMPARE(body.count('\n'), 1);

    int exitCode = -1;
    const QByteArray request = TestEnv::run(TestEnv::python(), {"-c", extractScript}, body, &exitCode);
    QCOMPARE(exitCode, 0);
    TempWorkDir dir;
    QFile file(dir.filePath("request.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(request);
    // Closing writes out what QFile still buffers; xmllint opens the file by name next.
    file.close();
    const QByteArray canonical = TestEnv::run("xmllint", {"--exc-c14n", file.fileName()}, QByteArray(), &exitCode);
    QCOMPARE(exitCode, 0);
    // Canonical form puts the namespace declaration before the attributes and sorts those by name,
    // so the start of the text is predictable.
    QVERIFY(canonical.startsWith("<RegisterCashDepositRequest xmlns=\"https://efi.tax.gov.me/fs/schema\" Id=\"Request\" Version=\"1\">"));
    // The digest cannot cover the Signature, since the Signature contains the digest.
    QVERIFY(!canonical.contains("Signature"));

    QDomDocument doc;
    const QDomElement sent = sentRequest(body, doc);
    const QDomElement signedInfo = sent.firstChildElement("Signature").firstChildElement("SignedInfo");
    const QString digest = signedInfo.firstChildElement("Reference").firstChildElement("DigestValue").text();
    // A SHA-256 digest has 32 bytes, which Base64 writes as 44 characters.
    QCOMPARE(digest.size(), 44);
    QCOMPARE(digest, QString::fromLatin1(QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toBase64()));
    QCOMPARE(signedInfo.firstChildElement("SignatureMethod").attribute("Algorithm"), QString(EFIService::rsaSha256));
    const QString x509 = sent.firstChildElement("Signature").firstChildElement("KeyInfo").firstChildElement("X509Data")
                             .firstChildElement("X509Certificate").text();
    QCOMPARE(QByteArray::fromBase64(x509.toLatin1()), holder->publicCertificate());
}

// The builders alone: the register's registration has no Header, a cash
// request without a valid time takes now, an empty reason no attribute.
void TestEfiFrame::requestsWithoutExchange()
{
    FixedClock clock(QDateTime(QDate(2026, 1, 15), QTime(10, 0), Qt::OffsetFromUTC, 3600));
    QVERIFY(frame->begin());
    requests->tcrRequest(settings);
    QCOMPARE(frame->request().firstChildElement().tagName(), QString("TCR"));
    QVERIFY(frame->request().firstChildElement("Header").isNull());

    // A new begin() drops the TCR request, so the lookups below see only the cash request.
    QVERIFY(frame->begin());
    requests->transactionRequest(settings, "INITIAL", 10, QDateTime(), QString());
    const QDomElement header = frame->request().firstChildElement("Header");
    QCOMPARE(header.attribute("SendDateTime"), QString("2026-01-15T10:00:00+01:00"));
    QCOMPARE(frame->request().firstChildElement("CashDeposit").attribute("ChangeDateTime"), header.attribute("SendDateTime"));
    QVERIFY(!header.hasAttribute("SubseqDelivType"));
    // Builders leave the request unsigned; the Signature is added only when the request goes
    // through an exchange.
    QVERIFY(frame->request().firstChildElement("Signature").isNull());
}

void TestEfiFrame::eachRequestItsOwnUuid()
{
    // Both requests get the same time and amount, so a UUID derived from the arguments alone would
    // repeat and fail the test.
    const QDateTime when = QDateTime::currentDateTime();
    const QString first = requests->registerDeposit(settings, 10, when, QString());
    QDomDocument doc1;
    const QString uuid1 = sentRequest(service->lastBody(), doc1).firstChildElement("Header").attribute("UUID");
    // The first UUID has to be read before this call, because lastBody() then returns the second
    // request.
    const QString second = requests->registerDeposit(settings, 10, when, QString());
    QDomDocument doc2;
    const QString uuid2 = sentRequest(service->lastBody(), doc2).firstChildElement("Header").attribute("UUID");
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QVERIFY(first != second);
    QVERIFY(uuid1 != uuid2);
    QCOMPARE(frame->responseCode(), second);
}

void TestEfiFrame::invoiceThroughFrame_data()
{
    QTest::addColumn<QString>("totalSigned");
    QTest::addColumn<QString>("error");
    QTest::newRow("IIC of the invoice") << "99.01" << QString();
    // The IIC is signed over 99.02 while the invoice states TotPrice 99.01, so the line the
    // service checks differs from the signed one.
    QTest::newRow("IIC of another total") << "99.02" << "IKOF nije ispravan";
}

// An invoice built by hand on the frame: the service answers its FIC when
// the IIC is the signature of the invoice's signature line.
void TestEfiFrame::invoiceThroughFrame()
{
    QFETCH(QString, totalSigned);
    QFETCH(QString, error);

    const QString issued = "2019-06-12T17:05:43+02:00";
    const QByteArray line = QString("02888555|%1|9952|tt123tt123|kk123kk123|ss123ss123|%2").arg(issued, totalSigned).toUtf8();
    // Signs the raw line with the holder's key; this is separate from the XML signature that
    // exchange() adds.
    const QByteArray signature = frame->signMessage(line);
    QCOMPARE(signature.size(), 256);

    // Order for a request built by hand: begin(), the operation name, createRequest(), the header,
    // then the content, and exchange() last to sign and send it.
    QVERIFY(frame->begin());
    frame->setOperationName("registerInvoice");
    QDomElement request = frame->createRequest("RegisterInvoiceRequest");
    frame->appendHeader(QDateTime::fromString(issued, Qt::ISODate), QString());
    QDomElement invoice = frame->requestWriter().createElement("Invoice");
    invoice.setAttribute("IssueDateTime", issued);
    invoice.setAttribute("InvOrdNum", "9952");
    invoice.setAttribute("BusinUnitCode", "tt123tt123");
    invoice.setAttribute("TCRCode", "kk123kk123");
    invoice.setAttribute("SoftCode", "ss123ss123");
    invoice.setAttribute("TotPrice", "99.01");
    invoice.setAttribute("IICSignature", QString::fromLatin1(signature.toHex()));
    // The IIC is the MD5 of the signature bytes, not of the line: 256 bytes become 32 hex digits,
    // while IICSignature above has 512.
    invoice.setAttribute("IIC", QString::fromLatin1(QCryptographicHash::hash(signature, QCryptographicHash::Md5).toHex()));
    QDomElement seller = frame->requestWriter().createElement("Seller");
    seller.setAttribute("IDType", "TIN");
    seller.setAttribute("IDNum", "02888555");
    seller.setAttribute("Name", QString::fromUtf8("Pekara Čačak & sin"));
    invoice.appendChild(seller);
    request.appendChild(invoice);

    LogCapture log;
    log.setQuiet(true);
    const QString fic = frame->exchange("RegisterInvoiceResponse", "FIC");
    const QJsonObject record = service->lastRecord();
    // The XML signature has to hold in both rows, so that the refusal in the second one comes from
    // the IIC alone.
    QVERIFY2(record.value("signature").toBool(), qPrintable(record.value("xmlsec").toString()));
    if (error.isEmpty()) {
        QVERIFY2(record.value("iic").toBool(), qPrintable(record.value("iicCheck").toString()));
        QCOMPARE(fic, record.value("code").toString());
        QVERIFY(owner->lastError().isEmpty());
    } else {
        QVERIFY(!record.value("iic").toBool());
        QVERIFY(fic.isEmpty());
        QCOMPARE(owner->lastError(), error);
    }
}

void TestEfiFrame::unusableReplies_data()
{
    QTest::addColumn<QJsonObject>("mode");
    QTest::addColumn<QString>("error");
    // The reply element the frame keeps for its caller.
    QTest::addColumn<QString>("kept");
    const auto raw = [](const QString &body) {
        return QJsonObject{{"answer", "raw"}, {"body", "<?xml version=\"1.0\"?>" + body}};
    };
    const QString env = QStringLiteral("<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\">");
    // Builds a complete envelope in which only what follows the inner Header varies, so each row
    // isolates one defect of the code element.
    const auto response = [&](const QString &children) {
        return raw(env + "<env:Header/><env:Body><RegisterCashDepositResponse><Header/>" + children
                   + "</RegisterCashDepositResponse></env:Body></env:Envelope>");
    };
    const QString none = QStringLiteral("Servis nije vratio kod u odgovoru RegisterCashDepositResponse");
    const QString deposit = QStringLiteral("RegisterCashDepositResponse");
    // The service's own faultstring must win over the HTTP error status, and its letters outside
    // ASCII must arrive intact.
    QTest::newRow("fault with HTTP error status")
        << QJsonObject{{"answer", "fault"}, {"faultstring", QString::fromUtf8("Neispravan PIB – ž")}}
        << QString::fromUtf8("Neispravan PIB – ž") << QString();
    QTest::newRow("fault with another prefix") << QJsonObject{{"answer", "fault"}, {"faultstring", "X"}, {"prefix", "soap"}}
                                               << "X" << QString();
    QTest::newRow("fault without prefix") << QJsonObject{{"answer", "fault"}, {"faultstring", "Y"}, {"prefix", ""}}
                                          << "Y" << QString();
    QTest::newRow("envelope without Header") << QJsonObject{{"answer", "noheader"}}
                                             << QString::fromUtf8("nije u očekivanom obliku") << QString();
    QTest::newRow("not XML") << QJsonObject{{"answer", "garbage"}} << "nije XML" << QString();
    QTest::newRow("reply of another name") << QJsonObject{{"answer", "unexpected"}}
                                           << QString::fromUtf8("Neočekivan odgovor servisa: SomethingElse")
                                           << "SomethingElse";
    QTest::newRow("oversized reply") << QJsonObject{{"answer", "big"}} << "prevelik" << QString();
    // Nested this deep the DOM parser overflowed the stack; it is refused
    // before the parser sees it.
    QTest::newRow("nested 30000 levels") << QJsonObject{{"answer", "deep"}, {"levels", 30000}}
                                         << QString::fromUtf8("XML je ugnježden dublje od 128 nivoa") << QString();
    QTest::newRow("no Envelope") << raw("<Body><RegisterCashDepositResponse><Header/><FCDC>c</FCDC>"
                                        "</RegisterCashDepositResponse></Body>")
                                 << QString::fromUtf8("nije u očekivanom obliku") << QString();
    // A code is accepted only from the Body, even when the complete response element stands in the
    // Header.
    QTest::newRow("response in the Header") << raw(env + "<env:Header><RegisterCashDepositResponse><Header/><FCDC>c"
                                                         "</FCDC></RegisterCashDepositResponse></env:Header>"
                                                         "<env:Body/></env:Envelope>")
                                            << QString::fromUtf8("nije u očekivanom obliku") << QString();
    QTest::newRow("code in another element") << response("<Napomena>c</Napomena>") << none << deposit;
    QTest::newRow("code with markup") << response("<FCDC><b>c</b></FCDC>") << none << deposit;
    // Neither code is taken, since nothing tells which one was issued.
    QTest::newRow("two codes") << response("<FCDC>a</FCDC><FCDC>b</FCDC>")
                               << QString::fromUtf8("više od jednog koda FCDC") << deposit;
    QTest::newRow("code too long") << response("<FCDC>" + QString(65, 'a') + "</FCDC>")
                                   << QString::fromUtf8("duži od 64 znakova") << deposit;
    // Only a 2xx answer registers: a code in the body of any other status
    // (a proxy's page, a refusal) is no registration.
    for (int status : {500, 404, 302}) {
        // The envelope and code are the same in these rows and only the status varies. Qt does not
        // report an unfollowed redirect as a network error, so 302 is named by its number, while
        // 500 and 404 arrive as NetworkError.
        QJsonObject withStatus = response("<FCDC>c</FCDC>");
        withStatus.insert("status", status);
        QTest::addRow("code with HTTP %d", status)
            << withStatus << (status == 302 ? QStringLiteral("statusom HTTP 302") : QStringLiteral("NetworkError"))
            << QString();
    }
}

void TestEfiFrame::unusableReplies()
{
    QFETCH(QJsonObject, mode);
    QFETCH(QString, error);
    QFETCH(QString, kept);
    service->setMode(mode);
    LogCapture log;
    log.setQuiet(true);
    const int before = service->requestCount();
    const QString code = requests->registerDeposit(settings, 10, QDateTime::currentDateTime(), QString());
    QCOMPARE(service->requestCount(), before + 1);
    QVERIFY(code.isEmpty());
    QCOMPARE(frame->responseCode(), QString());
    // A null element has an empty tag name, so an empty kept means that no reply element was
    // stored.
    QCOMPARE(frame->reply().tagName(), kept);
    QVERIFY2(owner->lastError().contains(error), qPrintable(owner->lastError()));
    QVERIFY(log.contains(QtCriticalMsg, "efi"));
}

// The imitation's check is real: a request signed with a certificate the
// service does not trust is refused with its fault.
void TestEfiFrame::foreignSignatureRefused()
{
    // Works only because this holder has not loaded anything yet; after a load, a new path leaves
    // the old key in use.
    holder->setCertificate(certificates.path("other.p12"));
    LogCapture log;
    log.setQuiet(true);
    QVERIFY(requests->registerTCR(settings).isEmpty());
    QVERIFY(!service->lastRecord().value("signature").toBool());
    QCOMPARE(owner->lastError(), QString("Potpis zahtjeva nije ispravan"));
}

void TestEfiFrame::unsignedRequestNotSent_data()
{
    QTest::addColumn<QString>("holderKind");
    QTest::addColumn<QString>("error");
    QTest::newRow("no holder") << "none" << "Greska citanja sertifikata";
    QTest::newRow("certificate file missing") << "missing" << "Greska citanja sertifikata: Nije pronadjen fajl";
    QTest::newRow("holder signs nothing") << "empty" << "potpis je prazan";
}

// An empty signature or certificate is a failure: nothing goes out.
void TestEfiFrame::unsignedRequestNotSent()
{
    QFETCH(QString, holderKind);
    QFETCH(QString, error);
    // The usual holder has to go first, so that it cannot be found as the Cipher instance in place
    // of the one made below.
    holder.reset();
    QScopedPointer<Cipher> other;
    if (holderKind == "missing") {
        auto *missing = new OpenSSLCipher;
        missing->setCertificate(certificates.path("missing.p12"));
        other.reset(missing);
    } else if (holderKind == "empty") {
        auto *fake = new FakeCipher;
        // A certificate that is not empty moves the failure on to the signature, which is what
        // this row is about.
        fake->setPublicCertificate("certificate");
        other.reset(fake);
    }
    LogCapture log;
    log.setQuiet(true);
    const int before = service->requestCount();
    QVERIFY(requests->registerDeposit(settings, 10, QDateTime::currentDateTime(), QString()).isEmpty());
    // Signing comes before sending, so the service's count must not move.
    QCOMPARE(service->requestCount(), before);
    QVERIFY2(owner->lastError().contains(error), qPrintable(owner->lastError()));
}

void TestEfiFrame::boundedWait()
{
    // The service stays silent for 5 seconds and the frame gives up after 300 ms, so the error has
    // to come from the frame's own limit.
    service->setMode(QJsonObject{{"answer", "silent"}, {"seconds", 5}});
    frame->setTimeout(300);
    LogCapture log;
    log.setQuiet(true);
    const int before = service->requestCount();
    QVERIFY(requests->registerDeposit(settings, 10, QDateTime::currentDateTime(), QString()).isEmpty());
    QVERIFY2(owner->lastError().contains("nije odgovorio u roku od 300 ms"), qPrintable(owner->lastError()));
    QVERIFY(!frame->isWaiting());
    // On a loaded machine the service may record the abandoned request only
    // now; later tests count requests from here.
    QTRY_COMPARE_WITH_TIMEOUT(service->requestCount(), before + 1, 10000);
}

// While one exchange waits for its answer, a second one on the same frame is
// refused and does not disturb the first.
void TestEfiFrame::oneExchangeAtATime()
{
    service->setMode(QJsonObject{{"answer", "silent"}, {"seconds", 5}});
    // Must be longer than the 200 ms timer below and shorter than the 5 seconds of silence: the
    // second call has to fall inside the first wait.
    frame->setTimeout(1500);
    LogCapture log;
    log.setQuiet(true);
    const int before = service->requestCount();
    // Not empty, so that the check for an empty result fails if the timer never fires or if the
    // QVERIFY in the lambda returns early.
    QString secondResult = "not run";
    QString secondError;
    // The lambda runs from the event loop inside the first exchange, which blocks its caller but
    // still handles events.
    QTimer::singleShot(200, this, [&] {
        QVERIFY(frame->isWaiting());
        secondResult = requests->registerWithdraw(settings, 5, QDateTime::currentDateTime(), QString());
        // Copied at once, because the first exchange overwrites lastError() when it times out.
        secondError = owner->lastError();
    });
    QVERIFY(requests->registerDeposit(settings, 10, QDateTime::currentDateTime(), QString()).isEmpty());
    QVERIFY(secondResult.isEmpty());
    QVERIFY2(secondError.contains(QString::fromUtf8("još čeka odgovor")), qPrintable(secondError));
    // One request in total: the second was refused before anything was sent.
    QTRY_COMPARE_WITH_TIMEOUT(service->requestCount(), before + 1, 10000);
    QDomDocument doc;
    QCOMPARE(sentRequest(service->lastBody(), doc).firstChildElement("CashDeposit").attribute("Operation"), QString("INITIAL"));
    QVERIFY(owner->lastError().contains("nije odgovorio u roku"));
}

// The service's certificate is checked unless that is turned off, as only
// a test endpoint with its own certificate needs.
void TestEfiFrame::tlsVerifiedByDefault()
{
    // A second service with its own TLS certificate; its request count starts at zero, apart from
    // the shared one.
    EfiServiceImitation tls(certificates.path("cert.pem"), certificates.path("server.pem"), certificates.path("server.key"));
    QVERIFY2(tls.start(), qPrintable(tls.error()));
    frame->setServiceUrl(tls.url());
    QVERIFY(frame->verifyPeer());
    LogCapture log;
    log.setQuiet(true);
    QVERIFY(requests->registerDeposit(settings, 10, QDateTime::currentDateTime(), QString()).isEmpty());
    QVERIFY2(owner->lastError().startsWith("NetworkError: "), qPrintable(owner->lastError()));
    // The handshake fails before any HTTP data is sent, so the service records no request.
    QCOMPARE(tls.requestCount(), 0);

    frame->setVerifyPeer(false);
    const QString code = requests->registerDeposit(settings, 10, QDateTime::currentDateTime(), QString());
    QVERIFY2(!code.isEmpty(), qPrintable(owner->lastError()));
    QCOMPARE(code, tls.lastRecord().value("code").toString());
}

void TestEfiFrame::connectionRefused()
{
    // Listening without a port number lets the system pick a free one; once closed, nothing
    // answers there and a connection is refused.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    frame->setServiceUrl(QString("http://127.0.0.1:%1/fs-v1").arg(port));
    LogCapture log;
    log.setQuiet(true);
    QVERIFY(requests->registerTCR(settings).isEmpty());
    QVERIFY2(owner->lastError().startsWith("NetworkError: "), qPrintable(owner->lastError()));
}

// Creates the application object that the event loops of the network waits need. The moc include
// must follow the class because Q_OBJECT is used in a source file.
QTEST_MAIN(TestEfiFrame)
#include "tst_efiframe.moc"
