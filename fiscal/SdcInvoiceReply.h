#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

// The controller's answer to an invoice, read into the values the document
// and its fiscal row take. An answer is accepted as a signed invoice only
// when it came with an HTTP 2xx status and is a JSON object without a
// "message" text (null or empty is none) that carries every field of a
// signed invoice, each of its
// type: invoice number and signature as texts, positive counters, a
// readable time. Anything else is a refusal with its reason, and nothing
// of it may reach the sale.
class SdcInvoiceReply
{
public:
    // Reads the body of the answer. `status` is the HTTP status (0 when no
    // answer arrived); `transportError` the reason when none did.
    static SdcInvoiceReply read(const QByteArray &body, int status, const QString &transportError);

    bool isAccepted() const { return m_accepted; }
    // Why the invoice was not accepted: the controller's answer as indented
    // JSON when it carries a "message" text, otherwise what went wrong.
    QString refusal() const { return m_refusal; }
    QJsonObject object() const { return m_object; }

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
    // The first field that a signed invoice lacks or carries with the
    // wrong type; empty when all are there.
    QString missingField() const;

    bool m_accepted = false;
    QString m_refusal;
    QJsonObject m_object;
};
