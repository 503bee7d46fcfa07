/*
 * Turns a document into the JSON request for the controller, or collects the reasons why it
 * cannot. build() clears the earlier result, then adds buyer, types, references, items and
 * payments in that order, with each step writing into the shared m_request. Trouble with the buyer
 * or the document type stops the build at once, whereas item errors gather in m_errors over all
 * lines and stop it only before the payments. After a false result m_request is left partly filled
 * and must not be sent.
 */
#include "SdcInvoiceRequest.h"

#include "Document.h"
#include "DocumentGraph.h"
#include "DocumentGraphModel.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "EFIService.h"
#include "IdentityType.h"
#include "Item.h"
#include "PaymentType.h"
#include "Subject.h"
#include "Tax.h"
#include "TaxRateTable.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QtMath>

namespace {

// Both are document type ids as returned by typeId(), not the controller's invoice types: id 4
// becomes invoice type 1, while id 13 becomes invoice type 4.
constexpr int advanceInvoiceType = 13;
constexpr int proFormaType = 4;

// Lines this close to zero are skipped in addItems(), which also keeps its division by the
// quantity from dividing by zero.
bool isZero(double value)
{
    return qAbs(value) <= 1e-12;
}

// Equal up to the twelfth significant digit.
bool samePercent(double a, double b)
{
    // The tolerance scales with the smaller value: 20 and 20.000000000001 match, 20 and 20.0000001
    // do not. Zero matches only zero, as the right side is then 0.
    return qAbs(a - b) * 1e12 <= qMin(qAbs(a), qAbs(b));
}

QString fixed(double value, int decimals)
{
    // Always uses a dot as the decimal separator, whatever the locale: 2 with three decimals
    // becomes "2.000".
    return QString::number(value, 'f', decimals);
}

} // namespace

SdcInvoiceRequest::SdcInvoiceRequest(const QString &version, const QMap<QChar, QString> &advanceNames,
                                     const TaxRateTable *rates)
    : m_version(version)
    , m_advanceNames(advanceNames)
    , m_rates(rates)
{
}

QString SdcInvoiceRequest::registrationNumber()
{
    return QStringLiteral("1001");
}

QString SdcInvoiceRequest::invoiceNumber() const
{
    // With version "2.5" this gives "1001/2.5".
    return registrationNumber() + QLatin1Char('/') + m_version;
}

int SdcInvoiceRequest::invoiceType(int documentTypeId)
{
    switch (documentTypeId) {
    case 1: return 0;   // RAČUN
    case 4: return 1;   // PREDRAČUN
    case 17: return 2;  // KOPIJA RAČUNA
    case 16: return 3;  // RAČUN OBUKE
    case 13: return 4;  // AVANSNI RAČUN
    default: return -1;
    }
}

// Several fiscal types share one controller type: 1, 3 and 6 all become 2. Unlike an unknown
// invoice type, a -1 here refuses nothing; addPayments() just leaves the payment out.
int SdcInvoiceRequest::paymentType(int fiscalType)
{
    switch (fiscalType) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 2;
    case 4: return 4;
    case 5: return 5;
    case 6: return 2;
    case 7: return 6;
    case 8: return 0;
    default: return -1;
    }
}

QString SdcInvoiceRequest::localTime(qint64 secondsSinceEpoch)
{
    // The seconds are read as UTC and then converted, so the text depends on the time zone set on
    // the machine.
    return EFIService::dtString(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC).toLocalTime());
}

// Sets both the refusal and the error list. Item errors go to m_errors alone, which is how callers
// tell a refused document from refused lines.
void SdcInvoiceRequest::refuse(const QString &reason)
{
    m_refusal = reason;
    m_errors << reason;
}

bool SdcInvoiceRequest::build(Document *document)
{
    // Clearing all four lets one object build several documents without carrying over errors or a
    // reference.
    m_request = QJsonObject();
    m_errors.clear();
    m_refusal.clear();
    m_referenced.clear();

    m_request.insert(QStringLiteral("options"),
                     QJsonObject{{"omitQRCodeGen", 1}, {"omitTextualRepresentation", 0}});
    if (!addBuyer(document))
        return false;
    m_request.insert(QStringLiteral("invoiceNumber"), invoiceNumber());
    m_request.insert(QStringLiteral("cashier"), document->userName());

    // An unknown type would be signed as a normal sale: refused instead.
    const int type = invoiceType(document->typeId());
    if (type < 0) {
        refuse(QStringLiteral("Nepoznata vrsta računa"));
        return false;
    }
    m_request.insert(QStringLiteral("invoiceType"), type);

    // Any option id other than 0 makes the document a refund. The sign then flips quantities and
    // amounts: a line stored as -2 goes out as 2.
    const bool refund = document->documentOptionId() != 0;
    const double sign = refund ? -1.0 : 1.0;
    m_request.insert(QStringLiteral("transactionType"), refund ? 1 : 0);
    addReferences(document);

    if (document->typeId() == advanceInvoiceType)
        addAdvanceItems(document, sign);
    else
        addItems(document, sign);
    if (!m_errors.isEmpty())
        return false;
    addPayments(document, sign);
    return true;
}

// The buyer is the customer if there is one. A refund without a customer names the seller's own
// company instead, and a sale without a customer has no buyer at all, which is valid.
bool SdcInvoiceRequest::addBuyer(Document *document)
{
    Subject *buyer = nullptr;
    QString missing;
    if (document->customerId() != 0) {
        buyer = document->customer();
        missing = QStringLiteral("Kupac nema podešenu vrstu identifikacije (PIB, JMBG, ...)");
    } else if (document->documentOptionId() != 0) {
        buyer = document->company();
        missing = QStringLiteral("Prodavac nema podešenu vrstu identifikacije (PIB, JMBG, ...)");
    } else {
        return true;
    }
    // A buyer that could not be loaded is refused with the same text as one without an identity
    // type.
    IdentityType *identity = buyer ? buyer->identityType() : nullptr;
    if (!identity) {
        refuse(missing);
        return false;
    }
    // Identity code "10" and buyer code "123" give "10:123".
    m_request.insert(QStringLiteral("buyerId"), identity->code() + QLatin1Char(':') + buyer->code());
    if (document->customerId() == 0)
        return true;
    DocumentGraphModel *relations = document->documentGraphModel();
    for (int i = 0; relations && i < relations->rowCount(); ++i) {
        DocumentGraph *relation = relations->at(i);
        if (relation && relation->layer() == QLatin1String("buyer-option")) {
            qWarning() << "Pronadjeno opciono polje kupca " << relation->name();
            m_request.insert(QStringLiteral("buyerCostCenterId"), relation->name());
            // Only the first "buyer-option" relation is used.
            break;
        }
    }
    return true;
}

void SdcInvoiceRequest::addReferences(Document *document)
{
    DocumentGraphModel *relations = document->documentGraphModel();
    for (int i = 0; relations && i < relations->rowCount(); ++i) {
        DocumentGraph *relation = relations->at(i);
        if (!relation)
            continue;
        const QString layer = relation->layer();
        if (layer == QLatin1String("corrective") || layer == QLatin1String("duplicate")
            || layer == QLatin1String("advance")) {
            // insert() replaces an earlier value, so with several such relations the last one
            // wins, and m_referenced always names the same one.
            m_request.insert(QStringLiteral("referentDocumentNumber"), relation->name());
            // For these relations version() holds a moment in seconds since 1970.
            m_request.insert(QStringLiteral("referentDocumentDT"), localTime(relation->version()));
            m_referenced = relation->name();
        }
        if (layer == QLatin1String("advance-date"))
            m_request.insert(QStringLiteral("dateAndTimeOfIssue"), localTime(relation->version()));
    }
}

void SdcInvoiceRequest::addItems(Document *document, double sign)
{
    QJsonArray items;
    DocumentItemModel *lines = document->documentItemModel();
    for (int i = 0; lines && i < lines->rowCount(); ++i) {
        DocumentItem *line = lines->at(i);
        if (!line || isZero(line->quantity()))
            continue;
        // A line the controller cannot label would be signed under a wrong
        // tax: refused instead.
        Item *item = line->item();
        if (!item) {
            // The loop goes on after an error, so one attempt reports every faulty line.
            m_errors << QStringLiteral("Stavka bez artikla: ") + line->description();
            continue;
        }
        const Tax *tax = item->tax();
        if (!tax) {
            m_errors << QStringLiteral("Artikal bez poreza: ") + line->description();
            continue;
        }
        const int group = tax->taxGroup();
        const double total = line->total();
        QJsonObject entry{
            {"name", line->description() + QLatin1Char('/') + line->measure()},
            {"quantity", fixed(line->quantity() * sign, 3)},
            {"unitPrice", fixed(total / line->quantity(), 2)},
            {"totalAmount", fixed(total * sign, 2)},
            {"labels", QJsonArray{QString(QChar(group))}},
        };
        if (!item->barCode().isEmpty())
            entry.insert(QStringLiteral("gtin"), item->barCode());
        // The line's rate must match the controller's rate for the same group, or the tax signed
        // would differ from the one in the document. Without a rate table the controller's side
        // counts as 0, so only lines at 0 percent pass.
        const double percent = line->taxPercent();
        const double controller = m_rates ? m_rates->value(group) : 0.0;
        if (!samePercent(percent, controller))
            m_errors << QStringLiteral("Poreska stopa nije ispravno mapirana ") + line->description()
                    + QStringLiteral(": u bazi ") + QString::number(percent, 'g', 6)
                    + QStringLiteral(", a u aplikaciji ") + QString::number(controller, 'g', 6);
        items.append(entry);
    }
    m_request.insert(QStringLiteral("items"), items);
}

void SdcInvoiceRequest::addAdvanceItems(Document *document, double sign)
{
    QJsonArray items;
    // The part of the document that has been paid; without a payment model the whole total is
    // taken.
    const double share = document->documentPaymentModel() ? document->documentPaymentModel()->paidShare() : 1.0;
    const QMap<int, double> totals = document->documentItemModel()->totalByTaxGroup();
    // One item per tax group instead of one per line. A group total of 1200 with a share of 0.25
    // gives a single item of "300.00".
    for (auto it = totals.constBegin(); it != totals.constEnd(); ++it) {
        const QChar label(it.key());
        const QString name = m_advanceNames.value(label);
        if (name.isEmpty()) {
            m_errors << QStringLiteral("Poreska stopa nije pronadjena ") + label;
            continue;
        }
        // The quantity stays 1, so unit price and total are the same text and the amount alone
        // carries the sign.
        const QString amount = fixed(it.value() * sign * share, 2);
        items.append(QJsonObject{{"name", name},
                                 {"quantity", 1},
                                 {"unitPrice", amount},
                                 {"totalAmount", amount},
                                 {"labels", QJsonArray{QString(label)}}});
    }
    m_request.insert(QStringLiteral("items"), items);
}

void SdcInvoiceRequest::addPayments(Document *document, double sign)
{
    QJsonArray payments;
    DocumentPaymentModel *model = document->documentPaymentModel();
    // A pro forma keeps its payment types, but each amount goes out as "0.00".
    const bool proForma = document->typeId() == proFormaType;
    for (int i = 0; model && i < model->rowCount(); ++i) {
        DocumentPayment *payment = model->at(i);
        if (!payment)
            continue;
        const PaymentType *kind = payment->paymentType();
        // The fiscal type comes from the linked payment type; a payment without one falls back on
        // its own type().
        const int type = paymentType(kind ? kind->fiscalType() : payment->type());
        if (type < 0)
            continue;
        payments.append(QJsonObject{{"amount", proForma ? QStringLiteral("0.00") : fixed(payment->price() * sign, 2)},
                                    {"paymentType", type}});
    }
    // Keeps the list from being empty when there are no payments or all were left out, for
    // instance a document paid wholly by advance.
    if (payments.isEmpty())
        payments.append(QJsonObject{{"amount", "0.00"}, {"paymentType", 0}});
    m_request.insert(QStringLiteral("payment"), payments);
}
