/*
 * Registers invoices and cash movements with the tax service through one SOAP frame, into which
 * two request builders write. Sending a document starts with its kind: the frame gets the current
 * connection settings, a builder fills it from a fresh copy of the seller's codes, and the answer
 * comes back through a callback that stores the code in the document. The slots for single steps
 * work on the same frame, so what one of them leaves there is what the next one finds.
 */
#include "EFIClient.h"

#include "AwaitAnswer.h"
#include "Cipher.h"
#include "Document.h"
#include "Fiscal.h"

#include <QPointer>

// Both builders keep a reference to m_frame, so it must stay declared before them in the class:
// members are built in that order.
EFIClient::EFIClient(QObject *parent)
    : VostranaFiscalizer(parent)
    , m_frame(this)
    , m_requests(m_frame)
    , m_invoice(m_frame, this)
{
}

EFIClient::EFIClient()
    : EFIClient(nullptr)
{
}

EFISettings EFIClient::settings() const
{
    // The fiscalizer's four values replace those in the copy on every call, so a changed property
    // reaches the next request.
    EFISettings values = m_settings;
    values.company = company();
    values.store = store();
    values.device = device();
    values.software = software();
    return values;
}

void EFIClient::prepareFrame()
{
    // The frame keeps its own connection settings; without this copy before a sending it would go
    // on with the earlier ones.
    m_frame.setServiceUrl(serviceUrl());
    m_frame.setVerifyPeer(verifyPeer());
    m_frame.setTimeout(timeout());
}

bool EFIClient::isValid()
{
    // An empty gap means the settings are complete; otherwise its text becomes the error.
    const QString gap = settings().firstGap(Cipher::instance());
    if (!gap.isEmpty()) {
        setLastError(gap);
        return false;
    }
    return true;
}

QString EFIClient::guuid()
{
    return EFISoapFrame::guuid();
}

QString EFIClient::publicCertificateByte64()
{
    return m_frame.publicCertificateByte64();
}

void EFIClient::appendHeader(QDateTime time, QString subsequent)
{
    m_frame.appendHeader(time, subsequent);
}

void EFIClient::startDocument()
{
    m_frame.startDocument();
}

void EFIClient::envelopeDocument()
{
    m_frame.envelopeDocument();
}

void EFIClient::skipEnvelope()
{
    m_frame.skipEnvelope();
}

QByteArray EFIClient::signMessage(QByteArray message)
{
    return m_frame.signMessage(message);
}

bool EFIClient::signRequest()
{
    return m_frame.signRequest();
}

void EFIClient::createRequest(QString name)
{
    m_frame.createRequest(name);
}

bool EFIClient::sendRequest()
{
    // Nothing is built here: the request must already be in the frame.
    prepareFrame();
    return m_frame.sendRequest();
}

void EFIClient::tcrRequest()
{
    m_requests.tcrRequest(settings());
}

void EFIClient::transactionRequest(QString operation, double amount, QDateTime time, QString subsequent)
{
    m_requests.transactionRequest(settings(), operation, amount, time, subsequent);
}

bool EFIClient::invoiceRequest(Document *inv)
{
    return m_invoice.build(settings(), inv);
}

QString EFIClient::registerTCR()
{
    prepareFrame();
    return m_requests.registerTCR(settings());
}

QString EFIClient::registerDeposit(double amount, QDateTime time, QString subsequent)
{
    prepareFrame();
    return m_requests.registerDeposit(settings(), amount, time, subsequent);
}

QString EFIClient::registerWithdraw(double amount, QDateTime time, QString subsequent)
{
    prepareFrame();
    return m_requests.registerWithdraw(settings(), amount, time, subsequent);
}

QString EFIClient::registerInvoice(Document *invoice)
{
    return awaitAnswer<QString>([&](QObject *context, const std::function<void(QString)> &done) {
        registerInvoice(invoice, context, done);
    });
}

void EFIClient::registerInvoice(Document *invoice, QObject *context, const std::function<void(QString)> &done)
{
    prepareFrame();
    // begin() comes first, and its failure skips the build. Either failure still calls done, as
    // the waiting caller goes on only from there.
    if (!m_frame.begin() || !m_invoice.build(settings(), invoice)) {
        done(QString());
        return;
    }
    m_frame.exchange(QStringLiteral("RegisterInvoiceResponse"), QStringLiteral("FIC"), context, done);
}

void EFIClient::sendDocument(Document *d, QObject *context, const std::function<void()> &done)
{
    Fiscal *fiscal = d->fiscal();
    // The document can be deleted while the service is answering; the pointer then turns null
    // instead of dangling.
    const QPointer<Document> sent(d);
    // The service's code is the document's result.
    const auto store = [this, sent, done](const QString &result) {
        if (!sent) {
            documentGone();
        } else if (!result.isEmpty()) {
            sent->fiscal()->setCode(result);
            // The fiscal id is a copy of the document's id, so a document whose id is still 0 is
            // saved before the copy is taken; the second save writes the fiscal id.
            if (sent->id() == 0)
                sent->dbSave();
            sent->setFiscalId(sent->id());
            sent->dbSave();
        }
        // Runs for a stored code, an empty result and a vanished document alike, so the caller is
        // released each time.
        done();
    };
    switch (d->typeId()) {
    case 9:
        prepareFrame();
        m_requests.registerCash(settings(), QStringLiteral("INITIAL"), fiscal->amount(), d->issueDate(),
                                fiscal->subsequent(), context, store);
        break;
    case 10:
        prepareFrame();
        m_requests.registerCash(settings(), QStringLiteral("WITHDRAW"), fiscal->amount(), d->issueDate(),
                                fiscal->subsequent(), context, store);
        break;
    case 1:
        registerInvoice(d, context, store);
        break;
    default:
        setLastError(tr("Dokument vrste %1 se ne registruje kod poreske uprave").arg(d->typeId()));
        done();
        break;
    }
}
