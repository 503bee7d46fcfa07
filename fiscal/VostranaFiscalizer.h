#pragma once

#include "Fiscalizer.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <functional>

class Fiscal;
class PaymentType;

// The fiscalizer of a Montenegrin installation. A closed document gets its
// fiscal row: the seller's codes, the fiscal number, the IIC signed with the
// seller's certificate and the public verification link; an invoice older
// than 15 minutes gets the reason of its late registration. The document is
// then registered through the central server (EFIClient registers it with
// the tax authority itself). The same class looks up fiscal records on the
// central server and invoices at the tax authority's verification service.
class VostranaFiscalizer : public Fiscalizer
{
    Q_OBJECT
    Q_PROPERTY(QString company READ company WRITE setCompany NOTIFY companyChanged)
    Q_PROPERTY(QString store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString device READ device WRITE setDevice NOTIFY deviceChanged)
    Q_PROPERTY(QString software READ software WRITE setSoftware NOTIFY softwareChanged)
    Q_PROPERTY(QString serviceUrl READ serviceUrl WRITE setServiceUrl NOTIFY serviceUrlChanged)
    Q_PROPERTY(QString verifyUrl READ verifyUrl WRITE setVerifyUrl NOTIFY verifyUrlChanged)
    // Longest wait for the tax authority, in milliseconds.
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)
    // The tax authority's TLS certificate is verified unless this is turned
    // off, which only test endpoints with their own certificates need.
    Q_PROPERTY(bool verifyPeer READ verifyPeer WRITE setVerifyPeer NOTIFY verifyPeerChanged)

public:
    Q_INVOKABLE explicit VostranaFiscalizer(QObject *parent);
    Q_INVOKABLE VostranaFiscalizer();

    QString company() const { return m_company; }
    QString store() const { return m_store; }
    QString device() const { return m_device; }
    QString software() const { return m_software; }
    QString serviceUrl() const { return m_serviceUrl; }
    QString verifyUrl() const { return m_verifyUrl; }
    int timeout() const { return m_timeout; }
    bool verifyPeer() const { return m_verifyPeer; }

    static constexpr int defaultTimeout = 30000;
    // Seconds after its issue within which an invoice needs no late reason.
    static constexpr qint64 lateAfterSeconds = 900;

    // The verification link of an IIC for the document's fiscal row.
    QString verificationLink(const QString &iic, const Fiscal *fiscal, double total) const;

    // A sale left under way: registered when the central server holds the
    // invoice of its fiscal number (and, with a local certificate, its IIC).
    // readBack() takes it from the server's answer; findReceipt() awaits it.
    Receipt findReceipt(Document *document, const QString &reference, const QDateTime &since) override;
    void readBack(Document *document, const QString &reference, const QDateTime &since, QObject *context,
                  const std::function<void(Receipt)> &done) override;
    // fiscalize()'s steps without waiting for the service: the document is
    // prepared and sent, and `done` runs once the service's answer (or the
    // exchange's time-out) is stored in it, whatever box is open meanwhile.
    // fiscalize() awaits it in a local loop.
    void handOver(Document *document, QObject *context, const std::function<void(bool sent)> &done) override;

signals:
    void companyChanged(QString company);
    void storeChanged(QString store);
    void deviceChanged(QString device);
    void softwareChanged(QString software);
    void serviceUrlChanged(QString serviceUrl);
    void verifyUrlChanged(QString verifyUrl);
    void timeoutChanged(int timeout);
    void verifyPeerChanged(bool verifyPeer);

public slots:
    void fiscalize(Document *document) override;
    void deposit(double amount) override;
    void withdraw(double amount) override;
    void openDrawer() override;
    void sumReport(QDateTime dtStart, QDateTime dtStop) override;
    virtual void fiscalizeDocumentJob(Document *document);

    void setStore(QString store);
    void setDevice(QString device);
    void setSoftware(QString software);
    void setCompany(QString company);
    void setServiceUrl(QString serviceUrl);
    void setVerifyUrl(QString verifyUrl);
    void setTimeout(int timeout);
    void setVerifyPeer(bool verifyPeer);

    QByteArray signMessage(QByteArray data);
    QByteArray signMessageJob(QByteArray data);
    QString signatureLine(Fiscal *f);
    void verifySignatureForm();
    QString dtString(QDateTime dt);
    QJsonObject checkTaxPortal(QString ikof, QDateTime dt);
    QJsonObject checkTaxPortal(QString ikof);
    QJsonArray checkVostranaFiscal(QJsonObject filter);
    static PaymentType *paymentType(QString type);

protected:
    // Log lines of this fiscalizer start with its object name.
    QString logName() const;
    // The registration of a prepared document (fiscalizeDocumentJob's
    // work): `done` runs on the caller's thread once the answer is stored
    // in the document, or the failure in lastError. Here through the
    // central server; EFIClient registers it with the tax authority itself.
    virtual void sendDocument(Document *document, QObject *context, const std::function<void()> &done);
    // The document went before its answer came: nothing is written.
    void documentGone();

private:
    void init();
    // The seller's codes, the issue date and the fiscal number.
    void fillSeller(Document *document);
    // fiscalize()'s steps before the registration: false (lastError may say
    // why) when the document is not to be registered.
    bool prepareDocument(Document *document);
    // What the central server answered (empty: no answer, the transport's
    // reason) goes into the document.
    void takeAnswer(Document *document, const QJsonObject &answer, const QString &transportError);
    // The fiscal records' look-up: its request, and the rows of its answer
    // (lastError: why none).
    static QJsonObject fiscalRecordsRequest(const QJsonObject &filter);
    QJsonArray fiscalRecords(const QJsonObject &answer, const QString &transportError);
    // The document's invoice among the server's fiscal records: issued (its
    // registration taken into the document) or not.
    Receipt registeredAmong(Document *document, const QJsonArray &rows, const QString &iic);
    bool askLateReason(Fiscal *fiscal);
    bool beginDocument(Document *document);
    void endDocument(Document *document);

    QString m_company;
    QString m_store;
    QString m_device;
    QString m_software;
    QString m_serviceUrl;
    QString m_verifyUrl;
    int m_timeout = defaultTimeout;
    bool m_verifyPeer = true;
    // Documents being fiscalized: the nested waits let the GUI thread hand
    // over the same document again before its first fiscalization ended.
    QSet<Document *> m_inProgress;
};
