/*
 * Builds the tax service's XML requests in a document of its own and fills in the network request
 * that would carry them, without posting anything. A document is started, the request element
 * created in it, then Header, payload and signature are appended, and last the request is placed
 * in an envelope or made the root. The steps share the document and a handle to the current
 * request element. Steps that need both check for them first, and log and do nothing when one is
 * absent. The registration of a cash register runs its steps in one call.
 */
#include "FiscalClient.h"

#include "EFIService.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QSettings>
#include <QTextStream>
#include <QUrl>
#include <QUuid>

namespace {
const char *const signatureNamespace = "http://www.w3.org/2000/09/xmldsig#";
// Relative, so it depends on the directory the program was started in.
const char *const settingsFile = "./data/settings.ini";
}

FiscalClient::FiscalClient(QObject *parent)
    : QObject(parent)
    , m_endpoint(defaultEndpoint())
{
    QSettings settings(QString::fromLatin1(settingsFile), QSettings::IniFormat);
    // A path in the settings file wins over the built-in one. Files that cannot be read do not
    // stop construction.
    const QString keyFile = settings.value(QStringLiteral("efi/clientKeyFile"), defaultKeyFile()).toString();
    const QString certificateFile =
        settings.value(QStringLiteral("efi/clientCertificateFile"), defaultCertificateFile()).toString();
    // The client never had a usable pass phrase of its own: the files are
    // only read, nothing is decrypted.
    loadPEMFile(keyFile, QString());
    loadP12File(certificateFile, QString());
}

FiscalClient::~FiscalClient() = default;

QString FiscalClient::defaultEndpoint()
{
    return QString::fromLatin1(EFIService::defaultServiceUrl);
}

QString FiscalClient::defaultKeyFile()
{
    return QStringLiteral("../pelkari/efi/fiscal-client.pem");
}

QString FiscalClient::defaultCertificateFile()
{
    return QStringLiteral("../pelkari/efi/fiscal-client.p12");
}

void FiscalClient::setEndpoint(QString endpoint)
{
    // Setting the same address again emits nothing, so two objects that keep each other's endpoint
    // in step do not loop.
    if (m_endpoint == endpoint)
        return;
    m_endpoint = endpoint;
    emit endpointChanged(m_endpoint);
}

// Both parts are needed: startDocument() clears the request, so a step called right after it is
// refused until createRequest() has run. The operation name only serves the log line.
bool FiscalClient::hasDocument(const char *operation) const
{
    if (m_document && !m_request.isNull())
        return true;
    qCritical() << objectName() << operation << "bez dokumenta zahtjeva (startDocument, createRequest)";
    return false;
}

void FiscalClient::startDocument()
{
    m_document = std::make_unique<QDomDocument>();
    // The old request element belongs to the document just replaced. Clearing the handle makes
    // hasDocument() refuse further steps until a new request is created.
    m_request = QDomElement();
}

void FiscalClient::createRequest(QString name)
{
    // A document is started only when there is none; an existing one is kept, and only the current
    // request element is replaced.
    if (!m_document)
        startDocument();
    m_request = m_document->createElement(name);
    m_request.setAttribute(QStringLiteral("Id"), QStringLiteral("Request"));
    m_request.setAttribute(QStringLiteral("Version"), QStringLiteral("1"));
    m_request.setAttribute(QStringLiteral("xmlns"), QString::fromLatin1(EFIService::schemaNamespace));
}

void FiscalClient::appendHeader(QString subsequent)
{
    if (!hasDocument("appendHeader"))
        return;
    QDomElement header = m_document->createElement(QStringLiteral("Header"));
    // Each Header gets a fresh UUID and the current time, so two requests with the same payload
    // still differ.
    header.setAttribute(QStringLiteral("UUID"), QUuid::createUuid().toString(QUuid::WithoutBraces).toLower());
    header.setAttribute(QStringLiteral("SendDateTime"), EFIService::dtString(QDateTime::currentDateTime()));
    // An empty argument leaves the attribute out instead of writing it empty.
    if (!subsequent.isEmpty())
        header.setAttribute(QStringLiteral("SubseqDelivType"), subsequent);
    m_request.appendChild(header);
}

QDomElement FiscalClient::tcrRequest()
{
    // This must come first: it makes sure there is a document, which is used below without a
    // check, and sets the request element that the Header and TCR are appended to.
    createRequest(QStringLiteral("RegisterTCRRequest"));
    appendHeader();
    QDomElement tcr = m_document->createElement(QStringLiteral("TCR"));
    tcr.setAttribute(QStringLiteral("xmlns"), QString::fromLatin1(EFIService::schemaNamespace));
    tcr.setAttribute(QStringLiteral("BusinUnitCode"), m_settings.store);
    tcr.setAttribute(QStringLiteral("IssuerTIN"), m_settings.company);
    tcr.setAttribute(QStringLiteral("MaintainerCode"), m_settings.maintainerCode);
    tcr.setAttribute(QStringLiteral("SoftCode"), m_settings.software);
    tcr.setAttribute(QStringLiteral("TCRIntID"), QStringLiteral("1"));
    tcr.setAttribute(QStringLiteral("Type"), QStringLiteral("REGULAR"));
    tcr.setAttribute(QStringLiteral("ValidFrom"), QStringLiteral("2020-10-20"));
    m_request.appendChild(tcr);
    // The returned handle shares its node with m_request, so a change through either shows in
    // both.
    return m_request;
}

void FiscalClient::registerTCR()
{
    // Kept until sendRequest() puts it in the SoapAction header.
    m_soapAction = QStringLiteral("https://efi.tax.gov.me/fs/RegisterTCR");
    if (!m_document)
        startDocument();
    m_request = QDomElement();
    // Written without namespace processing: the prefix is part of the name.
    QDomElement envelope = m_document->createElement(QStringLiteral("soap:Envelope"));
    envelope.setAttribute(QStringLiteral("xmlns:soap"), QString::fromLatin1(EFIService::envelopeNamespace));
    QDomElement body = m_document->createElement(QStringLiteral("soap:Body"));
    // The result can be ignored because the call also sets m_request, which the next line moves
    // into the Body.
    tcrRequest();
    body.appendChild(m_request);
    envelope.appendChild(body);
    m_document->appendChild(envelope);
    // An XML declaration has to come before everything else, so it is put in front of the first
    // child once the envelope is in place.
    m_document->insertBefore(m_document->createProcessingInstruction(QStringLiteral("xml"),
                                                                     QStringLiteral("version=\"1.0\"")),
                             m_document->firstChild());
}

QString FiscalClient::c14n(QDomElement *element)
{
    QString text;
    if (!element)
        return text;
    QTextStream stream(&text);
    element->save(stream, 1);
    return text;
}

void FiscalClient::signRequest()
{
    if (!hasDocument("signRequest"))
        return;
    const QString ds = QString::fromLatin1(signatureNamespace);
    // The digest is taken before the Signature is appended, so it covers the request without its
    // signature. Header and payload must therefore be in place when signing starts.
    const QByteArray digest =
        QCryptographicHash::hash(c14n(&m_request).toUtf8(), QCryptographicHash::Sha256).toBase64();

    // Elements are created with the signature namespace, so QDom writes its declaration when they
    // are saved. The lambda holds ds by reference and is used only inside this function.
    auto element = [this, &ds](const QString &name) { return m_document->createElementNS(ds, name); };
    auto withAlgorithm = [&element](const QString &name, const char *algorithm) {
        QDomElement e = element(name);
        e.setAttribute(QStringLiteral("Algorithm"), QString::fromLatin1(algorithm));
        return e;
    };

    QDomElement signature = element(QStringLiteral("Signature"));
    QDomElement signedInfo = element(QStringLiteral("SignedInfo"));
    // The order of these children is fixed by the XML Signature schema: canonicalization method,
    // signature method, then the reference.
    signedInfo.appendChild(withAlgorithm(QStringLiteral("CanonicalizationMethod"), EFIService::exclusiveCanonicalization));
    signedInfo.appendChild(withAlgorithm(QStringLiteral("SignatureMethod"), EFIService::rsaSha256));
    QDomElement reference = element(QStringLiteral("Reference"));
    // Matches the Id that createRequest() gives the request element; the two must change together.
    reference.setAttribute(QStringLiteral("URI"), QStringLiteral("#Request"));
    QDomElement transforms = element(QStringLiteral("Transforms"));
    transforms.appendChild(withAlgorithm(QStringLiteral("Transform"), EFIService::envelopedSignature));
    transforms.appendChild(withAlgorithm(QStringLiteral("Transform"), EFIService::exclusiveCanonicalization));
    reference.appendChild(transforms);
    reference.appendChild(withAlgorithm(QStringLiteral("DigestMethod"), EFIService::sha256));
    QDomElement digestValue = element(QStringLiteral("DigestValue"));
    digestValue.appendChild(m_document->createTextNode(QString::fromLatin1(digest)));
    reference.appendChild(digestValue);
    // Appended once its own children are complete, though later changes through the handle would
    // still reach the tree.
    signedInfo.appendChild(reference);
    signature.appendChild(signedInfo);

    // Taken after SignedInfo is complete, so it covers the request's digest too: a change in the
    // request changes this value as well.
    const QByteArray infoHash =
        QCryptographicHash::hash(c14n(&signedInfo).toUtf8(), QCryptographicHash::Sha256).toBase64();
    QDomElement signatureValue = element(QStringLiteral("SignatureValue"));
    signatureValue.appendChild(m_document->createTextNode(QStringLiteral("POTPIS") + QString::fromLatin1(infoHash)));
    signature.appendChild(signatureValue);

    QDomElement keyInfo = element(QStringLiteral("KeyInfo"));
    QDomElement x509Data = element(QStringLiteral("X509Data"));
    QDomElement certificate = element(QStringLiteral("X509Certificate"));
    certificate.appendChild(m_document->createTextNode(QStringLiteral("SERTIFIKAT")));
    x509Data.appendChild(certificate);
    keyInfo.appendChild(x509Data);
    signature.appendChild(keyInfo);
    // Goes in last, after both hashes are taken, and becomes the final child of the request.
    m_request.appendChild(signature);
}

// Used in place of envelopeDocument(), since a document has one root element: either the bare
// request or the envelope around it.
void FiscalClient::skipEnvelope()
{
    if (!hasDocument("skipEnvelope"))
        return;
    m_document->appendChild(m_request);
}

void FiscalClient::envelopeDocument()
{
    if (!hasDocument("envelopeDocument"))
        return;
    // Here the prefix is bound to its namespace through createElementNS, so no xmlns attribute is
    // set by hand as in registerTCR().
    const QString ns = QString::fromLatin1(EFIService::envelopeNamespace);
    QDomElement envelope = m_document->createElementNS(ns, QStringLiteral("s:Envelope"));
    QDomElement body = m_document->createElementNS(ns, QStringLiteral("s:Body"));
    // The request element is moved, not copied, and m_request still refers to it inside the Body.
    body.appendChild(m_request);
    envelope.appendChild(body);
    m_document->appendChild(envelope);
}

void FiscalClient::sendRequest()
{
    // Prepared only: this client has no transport.
    m_prepared = QNetworkRequest(QUrl(m_endpoint));
    m_prepared.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml;charset=utf-8"));
    // SOAP 1.1 expects the action in double quotes; an empty action is written as two quotes with
    // nothing between them.
    m_prepared.setRawHeader("SoapAction", '"' + m_soapAction.toUtf8() + '"');
    m_prepared.setRawHeader("Accept-Encoding", "compress");
}

// A missing file, one that cannot be opened and an empty one all give empty bytes, which the
// callers take as nothing to load. Only the missing file is logged.
QByteArray FiscalClient::readKeyFile(const QString &file)
{
    QFile f(file);
    if (!f.exists()) {
        qCritical() << objectName() << "nije pronadjen pem fajl " << file;
        return QByteArray();
    }
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void FiscalClient::loadPEMFile(QString file, QString password)
{
    const QByteArray data = readKeyFile(file);
    if (!data.isEmpty())
        loadPEM(data, password);
}

void FiscalClient::loadPEM(QByteArray data, QString password)
{
    // The key read from the configured file is not kept: this client signs
    // with placeholders. Wipe the copy so it does not linger in memory.
    Q_UNUSED(password)
    data.fill('\0');
}

// Follows the same path as loadPEMFile(): the parsing step is called only when the file gave some
// bytes.
void FiscalClient::loadP12File(QString file, QString password)
{
    const QByteArray data = readKeyFile(file);
    if (!data.isEmpty())
        loadP12(data, password);
}

void FiscalClient::loadP12(QByteArray data, QString password)
{
    Q_UNUSED(data)
    Q_UNUSED(password)
}

QByteArray FiscalClient::signMessage(QByteArray data)
{
    Q_UNUSED(data)
    return QByteArray();
}
