/*
 * Builds one XML request at a time, signs it, wraps it in a SOAP envelope, posts it and draws a
 * code from the answer. The request element grows outside the document and is attached to it only
 * by the envelope step, after signing. Sending works through callbacks; the waiting forms wrap the
 * same functions. A waiting flag keeps a second request from starting while one is unanswered.
 * Failures reach the owner as a text, while the caller sees false or an empty string.
 */
#include "EFISoapFrame.h"

#include "AwaitAnswer.h"
#include "Cipher.h"
#include "EFIService.h"
#include "Object.h"
#include "TimeSource.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDomNodeList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTextStream>
#include <QTimer>
#include <QUuid>

#include <memory>

namespace {

// The translations are looked up under the context "EFIClient", so texts reported here must be
// listed there to be translated.
QString trFrame(const char *text)
{
    return QCoreApplication::translate("EFIClient", text);
}

// The returned handle shares its node with the tree, so attributes and children added to it later
// still land under the parent.
QDomElement appendElement(QDomDocument &document, QDomElement &parent, const QString &name,
                          const char *algorithm = nullptr)
{
    QDomElement element = document.createElement(name);
    if (algorithm)
        element.setAttribute(QStringLiteral("Algorithm"), QString::fromLatin1(algorithm));
    parent.appendChild(element);
    return element;
}

QString elementText(const QDomElement &element)
{
    QString text;
    QTextStream stream(&text);
    element.save(stream, -1);
    return text;
}

} // namespace

EFISoapFrame::EFISoapFrame(Object *owner)
    : m_owner(owner)
    , m_serviceUrl(QString::fromLatin1(EFIService::defaultServiceUrl))
{
}

// Without an owner the text goes to the log, so a failure is not lost.
void EFISoapFrame::fail(const QString &text) const
{
    if (m_owner)
        m_owner->setLastError(text);
    else
        qCritical().noquote() << text;
}

// The flag is tested only here and in sendRequest(); calling startDocument() directly replaces the
// document without asking.
bool EFISoapFrame::begin()
{
    if (m_waiting) {
        fail(trFrame("Prethodni zahtjev poreskoj upravi još čeka odgovor, novi zahtjev je odbijen"));
        return false;
    }
    startDocument();
    return true;
}

// Only the request side is reset: the last reply and response code stay readable while the next
// request is built.
void EFISoapFrame::startDocument()
{
    m_requestWriter = DomCanonicalWriter();
    m_envelope = QDomElement();
    m_request = QDomElement();
}

QDomElement EFISoapFrame::createRequest(const QString &name)
{
    m_request = m_requestWriter.createElement(name);
    // The signature's Reference points at "#Request", so this Id and that URI must change
    // together.
    m_request.setAttribute(QStringLiteral("Id"), QStringLiteral("Request"));
    m_request.setAttribute(QStringLiteral("Version"), QStringLiteral("1"));
    m_request.setAttribute(QStringLiteral("xmlns"), QString::fromLatin1(EFIService::schemaNamespace));
    return m_request;
}

QDomElement EFISoapFrame::appendHeader(const QDateTime &time, const QString &subsequent)
{
    // The time is turned into text once and kept, so a caller can reuse exactly what the Header
    // carries. The request element must exist by now, because the Header is appended to it below.
    m_sendDateTime = EFIService::dtString(time.isValid() ? time : TimeSource::now());
    QDomElement header = m_requestWriter.createElement(QStringLiteral("Header"));
    header.setAttribute(QStringLiteral("SendDateTime"), m_sendDateTime);
    if (!subsequent.isEmpty()) {
        m_subsequentDelivery = subsequent;
        header.setAttribute(QStringLiteral("SubseqDelivType"), subsequent);
    }
    header.setAttribute(QStringLiteral("UUID"), guuid());
    m_request.appendChild(header);
    return header;
}

QString EFISoapFrame::guuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

QString EFISoapFrame::publicCertificateByte64() const
{
    Cipher *holder = Cipher::instance();
    if (!holder) {
        fail(trFrame("Greska citanja sertifikata: nije postavljen sertifikat"));
        return QString();
    }
    if (!holder->isValid()) {
        fail(trFrame("Greska citanja sertifikata: ") + holder->lastError());
        return QString();
    }
    return QString::fromLatin1(holder->publicCertificate().toBase64());
}

QByteArray EFISoapFrame::signMessage(const QByteArray &message) const
{
    Cipher *holder = Cipher::instance();
    return holder ? holder->signMessage(message) : QByteArray();
}

// An enveloped signature over the request element: the digest of its
// canonical form goes into SignedInfo, whose own canonical form is signed.
// A request that cannot be signed is not sent: the service would refuse it.
bool EFISoapFrame::signRequest()
{
    // The certificate is fetched before any signature element is made, so a missing one leaves the
    // request as it was.
    if (m_request.isNull()) {
        fail(trFrame("Zahtjev za potpis nije napravljen"));
        return false;
    }
    const QString certificate = publicCertificateByte64();
    if (certificate.isEmpty())
        return false;

    // The digest is taken while the request has no Signature in it. The enveloped-signature
    // transform makes the receiver remove that element before hashing, so both sides hash the same
    // bytes. Any change to the request after this point breaks the match, so the payload must be
    // complete before signing.
    const QByteArray canonical = m_requestWriter.write(m_request);
    const QByteArray digest = QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toBase64();

    DomCanonicalWriter &doc = m_requestWriter;
    QDomElement signature = doc.createElement(QStringLiteral("Signature"));
    signature.setAttribute(QStringLiteral("xmlns"), QString::fromLatin1(DomCanonicalWriter::signatureNamespace));
    QDomElement signedInfo = appendElement(doc, signature, QStringLiteral("SignedInfo"));
    appendElement(doc, signedInfo, QStringLiteral("CanonicalizationMethod"), EFIService::exclusiveCanonicalization);
    appendElement(doc, signedInfo, QStringLiteral("SignatureMethod"), EFIService::rsaSha256);
    QDomElement reference = appendElement(doc, signedInfo, QStringLiteral("Reference"));
    reference.setAttribute(QStringLiteral("URI"), QStringLiteral("#Request"));
    QDomElement transforms = appendElement(doc, reference, QStringLiteral("Transforms"));
    appendElement(doc, transforms, QStringLiteral("Transform"), EFIService::envelopedSignature);
    appendElement(doc, transforms, QStringLiteral("Transform"), EFIService::exclusiveCanonicalization);
    appendElement(doc, reference, QStringLiteral("DigestMethod"), EFIService::sha256);
    QDomElement digestValue = appendElement(doc, reference, QStringLiteral("DigestValue"));
    digestValue.appendChild(doc.createTextNode(QString::fromLatin1(digest)));

    // SignedInfo is written on its own, with the namespace it inherits.
    const QByteArray signedInfoBytes = doc.write(signedInfo);
    const QString owner = m_owner ? m_owner->objectName() : QString();
    qDebug().noquote() << owner << "SignedInfo RAW " << elementText(m_request);
    qDebug().noquote() << owner << "SignedInfo C14 " << QString::fromUtf8(signedInfoBytes);

    const QByteArray value = signMessage(signedInfoBytes);
    if (value.isEmpty()) {
        fail(trFrame("Zahtjev nije potpisan: potpis je prazan"));
        return false;
    }
    // SignatureValue and KeyInfo follow SignedInfo because the XML Signature schema fixes that
    // order.
    QDomElement signatureValue = appendElement(doc, signature, QStringLiteral("SignatureValue"));
    signatureValue.appendChild(doc.createTextNode(QString::fromLatin1(value.toBase64())));
    QDomElement keyInfo = appendElement(doc, signature, QStringLiteral("KeyInfo"));
    QDomElement x509Data = appendElement(doc, keyInfo, QStringLiteral("X509Data"));
    QDomElement x509Certificate = appendElement(doc, x509Data, QStringLiteral("X509Certificate"));
    x509Certificate.appendChild(doc.createTextNode(certificate));
    // Attached last, so a failed signing leaves no half-built Signature in the request. Signing
    // the same request again would include this element in the new digest.
    m_request.appendChild(signature);
    return true;
}

void EFISoapFrame::envelopeDocument()
{
    const QString ns = QString::fromLatin1(EFIService::envelopeNamespace);
    m_envelope = m_requestWriter.createElementNS(ns, QStringLiteral("env:Envelope"));
    m_requestWriter.appendChild(m_envelope);
    QDomElement body = m_requestWriter.createElementNS(ns, QStringLiteral("env:Body"));
    m_envelope.appendChild(body);
    // Appending moves the request element under the Body; m_request remains a handle to the same
    // node.
    body.appendChild(m_request);
}

// The alternative to envelopeDocument(): the request itself becomes the document's root.
void EFISoapFrame::skipEnvelope()
{
    m_requestWriter.appendChild(m_request);
}

bool EFISoapFrame::sendRequest()
{
    return awaitAnswer<bool>([this](QObject *context, const std::function<void(bool)> &done) {
        sendRequest(context, done);
    });
}

void EFISoapFrame::sendRequest(QObject *context, const std::function<void(bool)> &done)
{
    if (m_waiting) {
        fail(trFrame("Prethodni zahtjev poreskoj upravi još čeka odgovor, novi zahtjev je odbijen"));
        done(false);
        return;
    }
    // The old reply is dropped before posting, so a failed exchange cannot leave an earlier answer
    // to be read as its own.
    m_reply = QDomElement();

    // The exchange's own objects live until its answer, or as long as the
    // caller's context.
    auto *exchange = new QObject(context);
    // The manager, its reply and the timer hang below the exchange object, so deleting that one
    // object releases them all.
    auto *manager = new QNetworkAccessManager(exchange);
    QNetworkRequest request(QUrl(m_serviceUrl, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml"));
    if (!m_verifyPeer) {
        QSslConfiguration tls = request.sslConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        request.setSslConfiguration(tls);
    }
    // Indent -1 writes no extra whitespace. Indentation would add text inside the signed request
    // and its digest would no longer match.
    const QByteArray body = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
        + m_requestWriter.toByteArray(-1);

    QNetworkReply *reply = manager->post(request, body);
    struct Progress
    {
        bool tooLarge = false;
        bool over = false;
    };
    // The callbacks below hold copies of this pointer, so they all see the same two flags after
    // this function has returned.
    const auto progress = std::make_shared<Progress>();
    // The frame belongs to its owner: an answer that comes after the owner
    // went is nobody's.
    const QPointer<Object> owner(m_owner);
    // A null QPointer alone cannot tell a frame made without an owner from one whose owner was
    // deleted; this flag can.
    const bool owned = m_owner != nullptr;
    // Both the finished reply and the timer lead here, and the first to arrive settles the
    // exchange. The order matters: "over" is set before abort(), which itself emits finished and
    // would otherwise enter here again. The waiting flag is lowered before `done`, so the callback
    // may start the next request. The exchange is deleted later because this code runs from
    // signals of its own children.
    const auto end = [this, owner, owned, exchange, reply, progress, done](bool timedOut) {
        if (progress->over || (owned && !owner))
            return;
        progress->over = true;
        m_waiting = false;
        exchange->deleteLater();
        if (timedOut) {
            reply->abort();
            fail(trFrame("Servis poreske uprave nije odgovorio u roku od %1 ms").arg(m_timeout));
            done(false);
            return;
        }
        done(replied(reply, progress->tooLarge));
    };
    // The flag is set before abort(), because the finished signal that follows makes replied()
    // read it. The limit is 4194304 bytes; a reply of exactly that size still passes.
    QObject::connect(reply, &QNetworkReply::downloadProgress, exchange, [reply, progress](qint64 received, qint64) {
        if (received > maxReplySize && !progress->tooLarge) {
            progress->tooLarge = true;
            reply->abort();
        }
    });
    // A reply that is already finished is handled at once, since its signal may have gone by
    // before the connection below. The waiting flag is not raised in this case.
    if (reply->isFinished()) {
        end(false);
        return;
    }
    QObject::connect(reply, &QNetworkReply::finished, exchange, [end] { end(false); });
    // One single shot limits the whole exchange, not the pause between pieces of data: a reply
    // still arriving when the time is up is aborted too.
    auto *timer = new QTimer(exchange);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, exchange, [end] { end(true); });
    // The caller's thread serves its other events while the service
    // answers.
    m_waiting = true;
    timer->start(m_timeout);
}

bool EFISoapFrame::replied(QNetworkReply *reply, bool tooLarge)
{
    if (tooLarge) {
        fail(trFrame("Odgovor servisa poreske uprave je prevelik"));
        return false;
    }
    // Records that a reason has been reported, so readReply() knows whether a later one would hide
    // it.
    bool reasonGiven = false;
    if (reply->error() != QNetworkReply::NoError) {
        fail(trFrame("NetworkError: %1").arg(reply->errorString()));
        if (reply->error() == QNetworkReply::AuthenticationRequiredError)
            qCritical().noquote() << (m_owner ? m_owner->objectName() : QString()) << "Unauthorized";
        reasonGiven = true;
    }
    // Only the service's 2xx answer registers anything; any other status
    // is a refusal, whatever code its body carries.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply without an HTTP status passes if it had no network error. With a status, 200 to 299
    // pass; 300 is refused with a reason that names it.
    const bool accepted = !reasonGiven && (!status.isValid() || (status.toInt() >= 200 && status.toInt() < 300));
    if (!reasonGiven && !accepted) {
        fail(trFrame("Servis poreske uprave je odgovorio statusom HTTP %1").arg(status.toInt()));
        reasonGiven = true;
    }
    // A fault may come with an HTTP error status: the body is read for its
    // reason.
    readReply(reply->readAll(), reasonGiven);
    // The reply element of a refused request is dropped after its fault has been read, so the
    // result below is false even if the body looked usable.
    if (!accepted)
        m_reply = QDomElement();
    return !m_reply.isNull();
}

void EFISoapFrame::readReply(const QByteArray &body, bool reasonGiven)
{
    const bool usable = m_answer.read(body);
    m_reply = m_answer.element();
    // With an HTTP error and a SOAP fault the fault's text replaces the network error. With an
    // HTTP error and some other unusable body the network error stands. With no error reported
    // yet, the body's own problem becomes the reason.
    if (usable)
        return;
    // A fault says more than the HTTP error it came with.
    if (m_answer.isFault() || !reasonGiven)
        fail(m_answer.problem());
}

QString EFISoapFrame::exchange(const QString &responseName, const QString &codeName)
{
    return awaitAnswer<QString>([&](QObject *context, const std::function<void(QString)> &done) {
        exchange(responseName, codeName, context, done);
    });
}

void EFISoapFrame::exchange(const QString &responseName, const QString &codeName, QObject *context,
                            const std::function<void(QString)> &done)
{
    if (!signRequest()) {
        done(QString());
        return;
    }
    envelopeDocument();
    // The names and `done` are captured by value because the answer may arrive after this function
    // has returned.
    sendRequest(context, [this, responseName, codeName, done](bool answered) {
        if (!answered) {
            done(QString());
            return;
        }
        const QString code = m_answer.code(responseName, codeName);
        // An answer that came but yields no code for the expected element counts as a failure.
        if (code.isEmpty()) {
            fail(m_answer.problem());
            done(QString());
            return;
        }
        // Set on success only, so after a failed exchange it still holds the earlier code; `done`
        // tells the outcome of this one.
        m_responseCode = code;
        done(code);
    });
}
