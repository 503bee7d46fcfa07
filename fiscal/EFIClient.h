#pragma once

#include "EFIInvoiceRequest.h"
#include "EFIRequests.h"
#include "EFISettings.h"
#include "EFISoapFrame.h"
#include "VostranaFiscalizer.h"

#include <QDateTime>
#include <QDomElement>
#include <QString>

#include <functional>

// The Montenegrin fiscalizer that registers documents with the tax
// authority's e-fiscalization service itself, by signed SOAP requests,
// instead of through the central server: invoices, cash deposits and
// withdrawals, and the cash register's own registration. The service's code
// (FIC or FCDC) goes into the document's fiscal row.
class EFIClient : public VostranaFiscalizer
{
    Q_OBJECT
    // The codes the tax authority registered this seller and register under;
    // only the register's registration and isValid read most of them.
    Q_PROPERTY(QString tcrIntId READ tcrIntId WRITE setTcrIntId)
    Q_PROPERTY(QString operatorCode READ operatorCode WRITE setOperatorCode)
    Q_PROPERTY(QString companyName READ companyName WRITE setCompanyName)
    Q_PROPERTY(QString maintainerCode READ maintainerCode WRITE setMaintainerCode)
    Q_PROPERTY(bool issuerInVat READ issuerInVat WRITE setIssuerInVat)
    Q_PROPERTY(bool simplifiedInvoice READ simplifiedInvoice WRITE setSimplifiedInvoice)

public:
    Q_INVOKABLE explicit EFIClient(QObject *parent);
    Q_INVOKABLE EFIClient();

    QString tcrIntId() const { return m_settings.tcrIntId; }
    QString operatorCode() const { return m_settings.operatorCode; }
    QString companyName() const { return m_settings.companyName; }
    QString maintainerCode() const { return m_settings.maintainerCode; }
    bool issuerInVat() const { return m_settings.issuerInVat; }
    bool simplifiedInvoice() const { return m_settings.simplifiedInvoice; }
    void setTcrIntId(const QString &value) { m_settings.tcrIntId = value; }
    void setOperatorCode(const QString &value) { m_settings.operatorCode = value; }
    void setCompanyName(const QString &value) { m_settings.companyName = value; }
    void setMaintainerCode(const QString &value) { m_settings.maintainerCode = value; }
    void setIssuerInVat(bool value) { m_settings.issuerInVat = value; }
    void setSimplifiedInvoice(bool value) { m_settings.simplifiedInvoice = value; }

    // The settings of the next request: this client's codes and the
    // fiscalizer's.
    EFISettings settings() const;

    EFISoapFrame &frame() { return m_frame; }
    const EFIRequests &cashRequests() const { return m_requests; }
    const EFIInvoiceRequest &invoice() const { return m_invoice; }

public slots:
    bool isValid();
    QString guuid();
    QString publicCertificateByte64();
    void appendHeader(QDateTime time, QString subsequent);
    void startDocument();
    void envelopeDocument();
    void skipEnvelope();
    QByteArray signMessage(QByteArray message);
    bool signRequest();
    void createRequest(QString name);
    bool sendRequest();
    void tcrRequest();
    void transactionRequest(QString operation, double amount, QDateTime time, QString subsequent);
    bool invoiceRequest(Document *inv);
    QString registerTCR();
    QString registerDeposit(double amount, QDateTime time, QString subsequent);
    QString registerWithdraw(double amount, QDateTime time, QString subsequent);
    QString registerInvoice(Document *invoice);

public:
    // registerInvoice() going on from the service's answer: `done` takes the
    // FIC, or an empty text (the reason in lastError).
    void registerInvoice(Document *invoice, QObject *context, const std::function<void(QString)> &done);

protected:
    // The registration by the document's kind: a deposit (9), a withdrawal
    // (10) or an invoice (1); the service's code goes into the fiscal row and
    // the document takes its fiscal id. Any other kind is not sent.
    void sendDocument(Document *d, QObject *context, const std::function<void()> &done) override;

private:
    // The exchange settings follow the fiscalizer's properties.
    void prepareFrame();

    EFISettings m_settings;
    EFISoapFrame m_frame;
    EFIRequests m_requests;
    EFIInvoiceRequest m_invoice;
};
