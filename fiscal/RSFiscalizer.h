#pragma once

#include "Fiscalizer.h"
#include "SdcExchange.h"

#include <QChar>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

class Document;
class Job;
class SdcInvoiceReply;
class SdcInvoiceRequest;

// The fiscalizer of Serbian installations. It signs nothing itself: every
// completed document goes to the sales data controller (JSON API v3), whose
// security element is unlocked with the PIN this component keeps, and the
// controller's answer is stored in the document, its fiscal row and a
// journal file the receipt printer prints from.
class RSFiscalizer : public Fiscalizer
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY pinChanged)
    Q_PROPERTY(QString version READ version WRITE setVersion NOTIFY versionChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    // Longest wait for one answer of the controller, in milliseconds.
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)
    // The PIN never reaches a log line, whatever the loader's naming rules.
    Q_CLASSINFO("secretProperties", "pin")

public:
    Q_INVOKABLE explicit RSFiscalizer(QObject *parent = nullptr);
    ~RSFiscalizer() override;

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QString pin() const { return m_pin; }
    void setPin(const QString &pin);
    QString version() const { return m_version; }
    void setVersion(const QString &version);
    QString language() const { return m_language; }
    void setLanguage(const QString &language);
    int timeout() const;
    void setTimeout(int msecs);

    // What the controller last told, and where the component stands.
    QJsonObject lastStatus() const { return m_status; }
    QJsonObject lastEnvironment() const { return m_environment; }
    QDateTime lastAttention() const { return m_attentionSent; }
    QDateTime lastAttentionSuccess() const { return m_attentionSucceeded; }
    bool isPinAccepted() const { return m_pinAccepted; }
    bool isStatusReceived() const { return m_statusReceived; }
    bool isEnvironmentReceived() const { return m_environmentReceived; }

    // The item name an advance invoice carries for a tax label; empty when
    // the label has none.
    QString advanceItemName(QChar label) const { return m_advanceNames.value(label); }

    // A sale left under way: the controller's answer filed in the journal
    // under the document's id.
    Receipt findReceipt(Document *document, const QString &reference, const QDateTime &since) override;
    // fiscalize()'s steps going on from the controller's answers (its
    // status, the PIN, the invoice): `done` runs once the invoice's answer
    // is stored, or the failure in lastError, whatever box is open
    // meanwhile. fiscalize() awaits it in a local loop.
    void handOver(Document *document, QObject *context, const std::function<void(bool sent)> &done) override;

signals:
    void urlChanged();
    void pinChanged();
    void versionChanged();
    void languageChanged();
    void timeoutChanged();

public slots:
    void fiscalize(Document *document) override;
    void deposit(double amount) override;
    void withdraw(double amount) override;
    void openDrawer() override;
    void sumReport(QDateTime dtStart, QDateTime dtStop) override;
    void getAttention();
    void getStatus();
    void getEnvironment();
    void verifyPin();
    void getTaxRates() override;
    bool initialize();

private:
    // initialize() going on from the controller's answers.
    void initialize(QObject *context, const std::function<void(bool)> &done);
    // What the answers to the status, the environment and the PIN leave in
    // this component (lastError: why not).
    void takeStatus(const SdcExchange::Reply &reply);
    void takeEnvironment(const SdcExchange::Reply &reply);
    void takePinAnswer(const SdcExchange::Reply &reply);
    // The invoice request posted; `answer` runs once the reply is stored.
    void sendInvoice(Document *document, const std::function<void()> &answer);
    // The controller's reply: its journal file, then the document (null:
    // it went meanwhile, and takes nothing), or the failure in the job.
    void takeInvoiceReply(Document *document, int documentId, const SdcInvoiceReply &reply,
                          const SdcInvoiceRequest &builder, const QString &cashier, Job *job,
                          const std::function<void(const QString &)> &fail);
    // What the document and its fiscal row take of the controller's answer.
    void applyReply(Document *document, const SdcInvoiceReply &reply, const SdcInvoiceRequest &builder,
                    const QString &cashier);
    // Reads a status or environment answer: the object, or an empty one
    // with the reason in lastError.
    bool readObject(const QByteArray &body, QJsonObject *object);
    void enterTaxRates(const QJsonObject &status);
    // Asks the operator for the PIN; empty when cancelled or when there is
    // no one to ask (a run without GUI).
    QString askPin();

    std::unique_ptr<SdcExchange> m_exchange;
    QDateTime m_attentionSent;
    QDateTime m_attentionSucceeded;
    QJsonObject m_status;
    QJsonObject m_environment;
    bool m_pinAccepted = false;
    bool m_statusReceived = false;
    bool m_environmentReceived = false;
    QMap<QChar, QString> m_advanceNames;

    QString m_url;
    QString m_pin;
    QString m_version = QStringLiteral("2.0330");
    QString m_language = QStringLiteral("sr-Cyrl-RS");
};
