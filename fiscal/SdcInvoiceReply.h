#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

// The controller's answer to an invoice, read into the values the document
// and its fiscal row take. An answer is accepted only as a JSON object
// without "message"; anything else is a refusal with its reason.
class SdcInvoiceReply
{
public:
    // Reads the body of the answer; `transportError` is the reason when no
    // answer arrived (empty when one did).
    static SdcInvoiceReply read(const QByteArray &body, const QString &transportError);

    bool isAccepted() const { return m_accepted; }
    // Why the invoice was not accepted: the controller's answer as indented
    // JSON when it carries "message", otherwise what went wrong.
    QString refusal() const { return m_refusal; }
    QJsonObject object() const { return m_object; }

    bool hasTotalCounter() const;
    int totalCounter() const;
    QString verificationUrl() const;
    QDateTime sdcDateTime() const;
    QString tin() const;
    QString locationName() const;
    QString mrc() const;
    QString invoiceNumber() const;
    QString invoiceCounter() const;
    QString invoiceCounterExtension() const;
    int transactionTypeCounter() const;

private:
    bool m_accepted = false;
    QString m_refusal;
    QJsonObject m_object;
};
