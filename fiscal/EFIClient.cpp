#include "EFIClient.h"

#include "Cipher.h"
#include "Document.h"
#include "Fiscal.h"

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
    EFISettings values = m_settings;
    values.company = company();
    values.store = store();
    values.device = device();
    values.software = software();
    return values;
}

void EFIClient::prepareFrame()
{
    m_frame.setServiceUrl(serviceUrl());
    m_frame.setVerifyPeer(verifyPeer());
    m_frame.setTimeout(timeout());
}

bool EFIClient::isValid()
{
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
    prepareFrame();
    if (!m_frame.begin())
        return QString();
    if (!m_invoice.build(settings(), invoice))
        return QString();
    return m_frame.exchange(QStringLiteral("RegisterInvoiceResponse"), QStringLiteral("FIC"));
}

void EFIClient::fiscalizeDocumentJob(Document *d)
{
    Fiscal *fiscal = d->fiscal();
    QString result;
    switch (d->typeId()) {
    case 9:
        result = registerDeposit(fiscal->amount(), d->issueDate(), fiscal->subsequent());
        break;
    case 10:
        result = registerWithdraw(fiscal->amount(), d->issueDate(), fiscal->subsequent());
        break;
    case 1:
        result = registerInvoice(d);
        break;
    default:
        setLastError(tr("Dokument vrste %1 se ne registruje kod poreske uprave").arg(d->typeId()));
        return;
    }
    if (result.isEmpty())
        return;
    fiscal->setCode(result);
    if (d->id() == 0)
        d->dbSave();
    d->setFiscalId(d->id());
    d->dbSave();
}
