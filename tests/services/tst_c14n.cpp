/*
 * Checks the exclusive canonical XML that DomCanonicalWriter writes, first against fixed strings
 * and then against python3-lxml, xmllint and xmlsec1. The fixed cases parse small documents, while
 * the tool-based ones share two builders that assemble an invoice request and its signature in
 * memory. There the class writes a node, the document is serialized with toByteArray(-1) for the
 * tool, and the bytes or the tool's verdict are compared. Order matters: the request is digested
 * before the signature is attached to it, and SignedInfo is written only once it holds that
 * digest.
 */
#include "DomCanonicalWriter.h"
#include "TempWorkDir.h"
#include "TestEnv.h"

#include <QCryptographicHash>
#include <QtTest>

// Exclusive canonical form of one element, by python3-lxml.
static const char *lxmlScript = R"PY(
import sys
from lxml import etree
root = etree.fromstring(sys.stdin.buffer.read())
if sys.argv[1] == 'request':
    element = root.xpath("//*[@Id='Request']")[0]
else:
    element = root.xpath("//*[local-name()='SignedInfo']")[0]
sys.stdout.buffer.write(etree.tostring(element, method='c14n', exclusive=True, with_comments=False))
)PY";

// Set as a plain xmlns attribute on Signature; the expected SignedInfo strings below spell out the
// same address.
static const char *dsig = "http://www.w3.org/2000/09/xmldsig#";

class TestC14n : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void controlCharacters();
    void nullNode();
    void signingRequestMatchesLxml();
    void wholeDocumentMatchesXmllint();
    void signedRequestVerifiesWithXmlsec();

private:
    // Builds a request as the e-fiscalization client does: no namespace
    // processing, default namespaces as plain xmlns attributes.
    QDomElement buildRequest(DomCanonicalWriter &doc);
    // Takes the raw digest bytes and returns a Signature that is not yet attached to the tree and
    // has no SignatureValue.
    QDomElement buildSignature(DomCanonicalWriter &doc, const QByteArray &digest);
    QByteArray lxml(const QByteArray &document, const QString &which);
};

// Every row wraps its node in <r>, because rules() writes the first child of the root and not the
// root itself.
void TestC14n::rules_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QByteArray>("canonical");

    QTest::newRow("empty element") << "<r><a/></r>" << QByteArray("<a></a>");
    // The default namespace goes first whatever its place in the input, then the rest by name:
    // Version, xmlns, Id becomes xmlns, Id, Version.
    QTest::newRow("xmlns first, then by name") << "<r><a Version=\"1\" xmlns=\"urn:x\" Id=\"R\"/></r>"
                                               << QByteArray("<a xmlns=\"urn:x\" Id=\"R\" Version=\"1\"></a>");
    // Names sort by character code, not alphabetically: B is 0x42 and a is 0x61, so B comes first.
    QTest::newRow("upper case before lower case") << "<r><e a=\"1\" B=\"2\"/></r>" << QByteArray("<e B=\"2\" a=\"1\"></e>");
    // Only the bare xmlns is put in front. A prefixed declaration sorts by its full name like
    // other attributes, so xmlns:p lands between A and z.
    QTest::newRow("prefixed declaration among attributes")
        << "<r><e z=\"1\" xmlns:p=\"urn:p\" A=\"2\"/></r>" << QByteArray("<e A=\"2\" xmlns:p=\"urn:p\" z=\"1\"></e>");
    // In text the three characters &, < and > are escaped, while both kinds of quote stay as they
    // are.
    QTest::newRow("text escaping") << "<r><t>a &amp; b &lt; c &gt; d \"q\" 'a'</t></r>"
                                   << QByteArray("<t>a &amp; b &lt; c &gt; d \"q\" 'a'</t>");
    // Attribute values follow another set: &, < and the double quote are escaped, but > comes out
    // bare even though the input had it as &gt;.
    QTest::newRow("attribute escaping") << "<r><t v=\"&amp;&lt;&gt;&quot;'\"/></r>"
                                        << QByteArray("<t v=\"&amp;&lt;>&quot;'\"></t>");
    // The input has no xmlns here, yet the output must. In a real signature SignedInfo inherits
    // the namespace from Signature, and when it is written as the top element it has to carry the
    // declaration itself. The child X does not repeat it.
    QTest::newRow("SignedInfo on its own") << "<r><SignedInfo><X/></SignedInfo></r>"
                                           << QByteArray("<SignedInfo xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><X></X></SignedInfo>");
    // The declaration is tied to the SignedInfo element and not to the starting node: the outer S
    // gets none.
    QTest::newRow("SignedInfo deeper") << "<r><S><SignedInfo/></S></r>"
                                       << QByteArray("<S><SignedInfo xmlns=\"http://www.w3.org/2000/09/xmldsig#\"></SignedInfo></S>");
    QTest::newRow("comment dropped") << "<r><t>ab<!-- c -->cd</t></r>" << QByteArray("<t>abcd</t>");
    // Writing starts at <a/> and runs on through the siblings after it: the text x is kept, the
    // processing instruction is dropped.
    QTest::newRow("following siblings") << "<r><a/>x<b k=\"v\"/><?pi x?><c/></r>"
                                        << QByteArray("<a></a>x<b k=\"v\"></b><c></c>");
    // The letter is U+010D, which UTF-8 encodes as the two bytes C4 8D, in attribute and text
    // alike.
    QTest::newRow("c caron in UTF-8") << QString::fromUtf8("<r><t v=\"č\">č</t></r>")
                                      << QByteArray("<t v=\"\xC4\x8D\">\xC4\x8D</t>");
}

void TestC14n::rules()
{
    QFETCH(QString, xml);
    QFETCH(QByteArray, canonical);
    DomCanonicalWriter doc;
    QString error;
    // The false turns namespace processing off, so xmlns stays an ordinary attribute, just as in
    // the tree that buildRequest makes.
    QVERIFY2(doc.setContent(xml, false, &error), qPrintable(error));
    QCOMPARE(doc.write(doc.documentElement().firstChild()), canonical);
}

// The tree is built by hand because a parser would normalize literal tabs and line ends before the
// writer saw them. In an attribute tab, line feed and carriage return all become character
// references; in text only the carriage return does, since a parser would otherwise read it back
// as a line feed.
void TestC14n::controlCharacters()
{
    DomCanonicalWriter doc;
    QDomElement e = doc.createElement("e");
    e.setAttribute("v", "a\tb\nc\rd");
    e.appendChild(doc.createTextNode("x\ry\tz\n"));
    doc.appendChild(e);
    QCOMPARE(doc.write(e), QByteArray("<e v=\"a&#x9;b&#xA;c&#xD;d\">x&#xD;y\tz\n</e>"));
}

void TestC14n::nullNode()
{
    DomCanonicalWriter doc;
    // A null node is valid input and gives an empty result.
    QVERIFY(doc.write(QDomNode()).isEmpty());
}

// Fills an empty document and returns the request element, not the envelope. QDomElement is a
// handle to a shared node, so what the caller appends to the result shows up in doc as well. Many
// attributes are set out of name order, so a writer that skipped sorting would not match the
// tools.
QDomElement TestC14n::buildRequest(DomCanonicalWriter &doc)
{
    QDomElement envelope = doc.createElement("soap:Envelope");
    // The soap prefix is declared here but not used inside the request, so exclusive
    // canonicalization must leave it out when the request is written alone.
    envelope.setAttribute("xmlns:soap", "http://schemas.xmlsoap.org/soap/envelope/");
    doc.appendChild(envelope);
    QDomElement body = doc.createElement("soap:Body");
    envelope.appendChild(body);

    QDomElement request = doc.createElement("RegisterInvoiceRequest");
    request.setAttribute("Version", "1");
    // The signature's Reference, the lxml script and xmlsec1 all find the request through this
    // value.
    request.setAttribute("Id", "Request");
    request.setAttribute("xmlns", "https://efi.tax.gov.me/fs/schema");
    body.appendChild(request);

    QDomElement header = doc.createElement("Header");
    header.setAttribute("UUID", "0f7b8e7c-1d2a-4c3b-9e8f-6a5b4c3d2e1f");
    header.setAttribute("SendDateTime", "2026-01-15T10:00:00+01:00");
    request.appendChild(header);

    QDomElement invoice = doc.createElement("Invoice");
    invoice.setAttribute("TypeOfInv", "CASH");
    invoice.setAttribute("IsSimplifiedInv", "false");
    invoice.setAttribute("IssueDateTime", "2026-01-15T10:00:00+01:00");
    invoice.setAttribute("InvNum", "ab123cd456/17/2026/kc123ab456");
    invoice.setAttribute("InvOrdNum", "17");
    invoice.setAttribute("TCRCode", "kc123ab456");
    invoice.setAttribute("IsIssuerInVAT", "true");
    invoice.setAttribute("TotPriceWoVAT", "10.00");
    invoice.setAttribute("TotVATAmt", "2.10");
    invoice.setAttribute("TotPrice", "12.10");
    invoice.setAttribute("OperatorCode", "op123op456");
    invoice.setAttribute("BusinUnitCode", "ab123cd456");
    invoice.setAttribute("SoftCode", "sc123sc456");
    invoice.setAttribute("IIC", "0123456789ABCDEF0123456789ABCDEF");
    request.appendChild(invoice);

    QDomElement payMethods = doc.createElement("PayMethods");
    QDomElement payMethod = doc.createElement("PayMethod");
    payMethod.setAttribute("Type", "BANKNOTE");
    payMethod.setAttribute("Amt", "12.10");
    payMethods.appendChild(payMethod);
    invoice.appendChild(payMethods);

    QDomElement seller = doc.createElement("Seller");
    seller.setAttribute("IDType", "TIN");
    seller.setAttribute("IDNum", "02345678");
    seller.setAttribute("Name", QString::fromUtf8("Pekara \"Čačak\" & sin <d.o.o.>"));
    // The line break in the attribute has to come out as &#xA;, because a parser turns a literal
    // one into a space and the digests would differ.
    seller.setAttribute("Address", QString::fromUtf8("Njegoševa 1\nPodgorica"));
    invoice.appendChild(seller);

    QDomElement items = doc.createElement("Items");
    QDomElement item = doc.createElement("I");
    item.setAttribute("N", QString::fromUtf8("Kafa sa šlagom"));
    item.setAttribute("U", "kom");
    item.setAttribute("Q", "2.000");
    item.setAttribute("UPB", "5.00");
    item.setAttribute("UPA", "6.05");
    item.setAttribute("R", "0.00");
    item.setAttribute("RR", "true");
    item.setAttribute("PB", "10.00");
    item.setAttribute("VR", "21.00");
    item.setAttribute("VA", "2.10");
    item.setAttribute("PA", "12.10");
    items.appendChild(item);
    invoice.appendChild(items);

    QDomElement note = doc.createElement("Note");
    note.appendChild(doc.createTextNode(QString::fromUtf8("Račun & ostalo <b> > \"ž\"")));
    invoice.appendChild(note);
    // An element without children must be written as a start and end tag pair in canonical form.
    invoice.appendChild(doc.createElement("Empty"));
    return request;
}

// The tree is left detached so that the caller can write SignedInfo, sign those bytes and add the
// value before attaching it.
QDomElement TestC14n::buildSignature(DomCanonicalWriter &doc, const QByteArray &digest)
{
    QDomElement signature = doc.createElement("Signature");
    // The namespace stands on Signature only, so the writer has to supply it when SignedInfo is
    // written alone.
    signature.setAttribute("xmlns", dsig);
    QDomElement signedInfo = doc.createElement("SignedInfo");
    signature.appendChild(signedInfo);
    QDomElement c14n = doc.createElement("CanonicalizationMethod");
    c14n.setAttribute("Algorithm", "http://www.w3.org/2001/10/xml-exc-c14n#");
    signedInfo.appendChild(c14n);
    QDomElement method = doc.createElement("SignatureMethod");
    method.setAttribute("Algorithm", "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256");
    signedInfo.appendChild(method);
    QDomElement reference = doc.createElement("Reference");
    reference.setAttribute("URI", "#Request");
    QDomElement transforms = doc.createElement("Transforms");
    // The order is the order of processing: the verifier first takes the Signature out of the
    // request, then canonicalizes the rest. That is why a digest taken before the signature is
    // attached still matches.
    for (const char *algorithm : {"http://www.w3.org/2000/09/xmldsig#enveloped-signature",
                                  "http://www.w3.org/2001/10/xml-exc-c14n#"}) {
        QDomElement transform = doc.createElement("Transform");
        transform.setAttribute("Algorithm", algorithm);
        transforms.appendChild(transform);
    }
    reference.appendChild(transforms);
    QDomElement digestMethod = doc.createElement("DigestMethod");
    digestMethod.setAttribute("Algorithm", "http://www.w3.org/2001/04/xmlenc#sha256");
    reference.appendChild(digestMethod);
    QDomElement digestValue = doc.createElement("DigestValue");
    digestValue.appendChild(doc.createTextNode(QString::fromLatin1(digest.toBase64())));
    reference.appendChild(digestValue);
    signedInfo.appendChild(reference);
    return signature;
}

// The document goes to the script's standard input and which becomes sys.argv[1]: "request" picks
// the element with that Id, any other word picks SignedInfo.
QByteArray TestC14n::lxml(const QByteArray &document, const QString &which)
{
    int exitCode = -1;
    const QByteArray out = TestEnv::run(TestEnv::python(), {"-c", lxmlScript, which}, document, &exitCode);
    // A failed script only leaves a warning here; the caller's comparison then works on whatever
    // was printed.
    if (exitCode != 0)
        qWarning() << "python3-lxml failed" << exitCode;
    return out;
}

void TestC14n::signingRequestMatchesLxml()
{
    DomCanonicalWriter doc;
    QDomElement request = buildRequest(doc);

    const QByteArray requestBytes = doc.write(request);
    // The -1 keeps toByteArray from adding indentation and line breaks, which would become text
    // nodes and change the canonical form.
    QCOMPARE(requestBytes, lxml(doc.toByteArray(-1), "request"));

    const QByteArray digest = QCryptographicHash::hash(requestBytes, QCryptographicHash::Sha256);
    QDomElement signature = buildSignature(doc, digest);
    // SignedInfo is written while Signature is still outside the request, whereas lxml sees it in
    // place. Equal bytes show that the surroundings do not leak into the result.
    const QByteArray signedInfoBytes = doc.write(signature.firstChildElement("SignedInfo"));
    request.appendChild(signature);

    const QByteArray expected = lxml(doc.toByteArray(-1), "signedinfo");
    // Without this, two empty results would compare equal and pass.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(signedInfoBytes, expected);
    QVERIFY(signedInfoBytes.startsWith("<SignedInfo xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"));
}

void TestC14n::wholeDocumentMatchesXmllint()
{
    TempWorkDir dir;
    DomCanonicalWriter doc;
    buildRequest(doc);
    QFile file(dir.filePath("request.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(doc.toByteArray(-1));
    file.close();

    int exitCode = -1;
    const QByteArray expected = TestEnv::run("xmllint", {"--exc-c14n", file.fileName()}, QByteArray(), &exitCode);
    QCOMPARE(exitCode, 0);
    // Starts at the envelope, so this also covers the soap prefixes that the request alone leaves
    // out.
    QCOMPARE(doc.write(doc.documentElement()), expected);
}

// The whole signing road: digest of the request, RSA-SHA256 over the
// canonical SignedInfo, checked by xmlsec1 as the tax service checks it.
void TestC14n::signedRequestVerifiesWithXmlsec()
{
    TempWorkDir dir;
    int exitCode = -1;
    // The key files have relative names, so the openssl and xmlsec1 calls must all run in the same
    // directory.
    TestEnv::run("openssl", {"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", "key.pem"},
                 QByteArray(), &exitCode);
    QCOMPARE(exitCode, 0);
    TestEnv::run("openssl", {"pkey", "-in", "key.pem", "-pubout", "-out", "pub.pem"}, QByteArray(), &exitCode);
    QCOMPARE(exitCode, 0);

    DomCanonicalWriter doc;
    QDomElement request = buildRequest(doc);
    // Must come before request.appendChild(signature), or the digest would cover the signature
    // too.
    const QByteArray digest = QCryptographicHash::hash(doc.write(request), QCryptographicHash::Sha256);
    QDomElement signature = buildSignature(doc, digest);
    const QByteArray signedInfo = doc.write(signature.firstChildElement("SignedInfo"));
    // openssl hashes the canonical bytes itself and prints the raw signature. A 2048-bit key gives
    // 256 bytes, which makes 344 characters of Base64.
    const QByteArray rsa = TestEnv::run("openssl", {"dgst", "-sha256", "-sign", "key.pem"}, signedInfo, &exitCode);
    QCOMPARE(exitCode, 0);
    QDomElement value = doc.createElement("SignatureValue");
    value.appendChild(doc.createTextNode(QString::fromLatin1(rsa.toBase64())));
    // The value sits beside SignedInfo, not in it, so the signed bytes stay as they were.
    signature.appendChild(value);
    request.appendChild(signature);

    QFile file(dir.filePath("signed.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(doc.toByteArray(-1));
    file.close();
    // The document has no DTD, so xmlsec1 must be told that Id on RegisterInvoiceRequest is an
    // identifier; otherwise "#Request" would lead nowhere.
    const QByteArray out = TestEnv::run("xmlsec1",
        {"--verify", "--pubkey-pem", "pub.pem", "--id-attr:Id", "RegisterInvoiceRequest", file.fileName()},
        QByteArray(), &exitCode);
    QVERIFY2(exitCode == 0, out.constData());

    // A changed amount breaks it: the check above is not vacuous.
    file.open(QIODevice::WriteOnly);
    // Only the serialized copy is altered, and only the invoice total matches: Amt and PA hold
    // 12.10 under other names. Opening with WriteOnly has emptied the file first.
    file.write(doc.toByteArray(-1).replace("TotPrice=\"12.10\"", "TotPrice=\"12.11\""));
    file.close();
    TestEnv::run("xmlsec1", {"--verify", "--pubkey-pem", "pub.pem", "--id-attr:Id", "RegisterInvoiceRequest", file.fileName()},
                 QByteArray(), &exitCode);
    QVERIFY(exitCode != 0);
}

QTEST_MAIN(TestC14n)
#include "tst_c14n.moc"
