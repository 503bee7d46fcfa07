#pragma once

#include "OnlineFiscalization.h"

#include <QSet>
#include <QString>

class Document;
class Fiscalizer;
class Object;

// Invoices and cash deposits of the online service's field names carried
// out with this system's documents and the current fiscalizer: an invoice
// becomes a sale document (found again by its number when it was sent
// before), a deposit a cash deposit document that opens the fiscal period.
// Errors go to the owner's lastError and into the result.
class DocumentFiscalization : public OnlineFiscalization
{
public:
    explicit DocumentFiscalization(Object *owner);

    QJsonObject fiscalizeInvoice(const QJsonObject &invoice) override;
    QJsonObject fiscalizeDeposit(const QJsonObject &deposit) override;

    // The codes a failure answer carries when no register answered.
    static const char *const enuCode;
    static const char *const operatorCode;
    // An invoice this old needs the reason for its late delivery.
    static constexpr qint64 lateAfterSeconds = 900;

private:
    QString buildInvoice(Document *document, const QJsonObject &invoice, const QString &code);
    QJsonObject invoiceSuccess(Document *document, Fiscalizer *fiscalizer) const;
    QJsonObject invoiceFailure(Document *document, const QString &details) const;

    Object *m_owner;
    // Invoice codes being fiscalized now: a second request for one of them
    // while the first waits for the service is refused.
    QSet<QString> m_inProgress;
};
