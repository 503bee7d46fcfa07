#pragma once

#include <QChar>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

class Document;
class TaxRateTable;

// The invoice request the sales data controller signs, built from a
// completed document: buyer, invoice and transaction type, references,
// items (or the advance items of an advance invoice) and payments. A
// document that cannot make a valid request is refused with the reasons,
// and nothing is sent for it.
class SdcInvoiceRequest
{
public:
    // `version` ends the invoice number; `advanceNames` are the item names
    // of an advance invoice by tax label; `rates` the controller's rates.
    SdcInvoiceRequest(const QString &version, const QMap<QChar, QString> &advanceNames, const TaxRateTable *rates);

    // False when the document was refused; errors() tells why.
    bool build(Document *document);

    QJsonObject request() const { return m_request; }
    // The reasons the document was refused, in the order they were found.
    QStringList errors() const { return m_errors; }
    // A refusal of the document as a whole (buyer, type) rather than of
    // its items: the fiscalizer reports it as its own error too.
    QString refusal() const { return m_refusal; }
    // The name of the last referenced document, for the fiscal row.
    QString referencedName() const { return m_referenced; }
    QString invoiceNumber() const;

    // The point-of-sale software's registration number at the tax
    // authority, which opens every invoice number.
    static QString registrationNumber();
    // The controller's invoice type of a document type id, -1 for a type
    // the controller has no invoice for.
    static int invoiceType(int documentTypeId);
    // The controller's payment type of a payment's fiscal type, -1 for a
    // payment the controller does not take (paid by advance).
    static int paymentType(int fiscalType);
    // ISO 8601 with seconds and the local offset of a moment given in
    // seconds since 1970 UTC.
    static QString localTime(qint64 secondsSinceEpoch);

private:
    bool addBuyer(Document *document);
    void addReferences(Document *document);
    void addItems(Document *document, double sign);
    void addAdvanceItems(Document *document, double sign);
    void addPayments(Document *document, double sign);
    void refuse(const QString &reason);

    QString m_version;
    QMap<QChar, QString> m_advanceNames;
    const TaxRateTable *m_rates;
    QJsonObject m_request;
    QStringList m_errors;
    QString m_refusal;
    QString m_referenced;
};
