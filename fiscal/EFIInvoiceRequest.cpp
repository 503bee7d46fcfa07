/*
 * Writes an invoice as the XML of a registration request and derives the code that identifies it.
 * build() first lets check() refuse gaps, which is why its later loops use items, payment types
 * and the company without testing them. It then signs a line of key values, makes the
 * identification code from the signature, and writes the lines while summing them by tax rate;
 * those sums give the tax summary and the net total. The finished invoice element joins the
 * frame's request in the last step, and the frame's owner of the exchange does the sending.
 */
#include "EFIInvoiceRequest.h"

#include "Document.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "EFIService.h"
#include "EFISoapFrame.h"
#include "Fiscal.h"
#include "Item.h"
#include "Object.h"
#include "PaymentType.h"
#include "Subject.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDomElement>
#include <QMap>

namespace {

// The texts are looked up in the client's translation context, so a new text here has to be
// translated under EFIClient.
QString trInvoice(const char *text)
{
    return QCoreApplication::translate("EFIClient", text);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Lines of one tax rate (and exemption), summed from their written texts.
struct SameTax {
    int count = 0;
    // Both sums add amounts as written with four decimals; rounding to cents waits until the whole
    // group is summed.
    double priceBefVat = 0;
    double vatAmt = 0;
    QString vatRate;
    // Empty for taxed lines, and the summary then leaves out ExemptFromVAT.
    QString exempt;
};

// Works on whole cents: 12.346 becomes 1234.6, then 1235, and comes back as 12.35.
double nearestCent(double value)
{
    return qRound(value * 100) / 100.0;
}

} // namespace

EFIInvoiceRequest::EFIInvoiceRequest(EFISoapFrame &frame, Object *owner)
    : m_frame(frame)
    , m_owner(owner)
{
}

// The result is false in every case, so a check can report and leave in one statement.
bool EFIInvoiceRequest::fail(const QString &text) const
{
    if (m_owner)
        m_owner->setLastError(text);
    return false;
}

// Stops at the first gap, so the owner gets one reason. Positions in the messages count from 1:
// the line at index 0 is reported as 1.
bool EFIInvoiceRequest::check(Document *invoice) const
{
    if (!invoice->company())
        return fail(trInvoice("Račun nema preduzeće (prodavca), nije poslat poreskoj upravi"));
    DocumentItemModel *lines = invoice->documentItemModel();
    for (int i = 0; i < lines->rowCount(); ++i) {
        if (!lines->at(i)->item())
            return fail(trInvoice("Stavka %1 računa nema artikal, račun nije poslat poreskoj upravi").arg(i + 1));
    }
    DocumentPaymentModel *payments = invoice->documentPaymentModel();
    for (int i = 0; i < payments->rowCount(); ++i) {
        if (!payments->at(i)->paymentType())
            return fail(trInvoice("Plaćanje %1 računa nema vrstu plaćanja, račun nije poslat poreskoj upravi").arg(i + 1));
    }
    return true;
}

bool EFIInvoiceRequest::build(const EFISettings &settings, Document *invoice)
{
    // The null test has to stand first, because check() reads the invoice at once.
    if (!invoice || !check(invoice))
        return false;
    const QDateTime issued = invoice->issueDate();
    const QString number = QString::number(invoice->number());
    const double total = invoice->total();

    // This one text goes into both the signature line and IssueDateTime, so the signed time and
    // the sent time cannot differ.
    m_dateTimeText = EFIService::dtString(issued);
    // With store S1, number 57, year 2024 and device D1 this gives S1/57/2024/D1.
    m_invoiceNumber = settings.store + QLatin1Char('/') + number + QLatin1Char('/')
        + QStringLiteral("%1").arg(issued.date().year(), 4, 10, QLatin1Char('0')) + QLatin1Char('/') + settings.device;
    // The order of the fields and the bars between them are part of what is signed, so changing
    // either changes the IIC. The number stands here alone, such as 57, not in its compound form,
    // and the total has the two decimals it also has in TotPrice.
    m_signatureLine = QStringList{settings.company, m_dateTimeText, number, settings.store, settings.device,
                                  settings.software, EFIService::amountText(total, 2)}
                          .join(QLatin1Char('|'));
    const QByteArray signature = m_frame.signMessage(m_signatureLine.toUtf8());
    if (signature.isEmpty()) {
        // The MD5 of nothing would go out as the IIC: the invoice is not sent.
        m_iic.clear();
        // Without the clearing, the getters would still give the codes of the invoice built
        // before.
        m_iicSignature.clear();
        return fail(trInvoice("Račun nije potpisan: potpis sertifikatom je prazan"));
    }
    m_iicSignature = QString::fromLatin1(signature.toHex());
    // The hash is taken over the raw signature bytes, not over their hex text, and gives 32 hex
    // digits.
    m_iic = QString::fromLatin1(QCryptographicHash::hash(signature, QCryptographicHash::Md5).toHex());

    m_frame.setOperationName(QByteArrayLiteral("registerInvoice"));
    QDomElement request = m_frame.createRequest(QStringLiteral("RegisterInvoiceRequest"));
    m_frame.appendHeader(issued, invoice->fiscal()->subsequent());

    DomCanonicalWriter &doc = m_frame.requestWriter();
    QDomElement element = doc.createElement(QStringLiteral("Invoice"));
    element.setAttribute(QStringLiteral("OperatorCode"), settings.operatorCode);
    element.setAttribute(QStringLiteral("BusinUnitCode"), settings.store);
    element.setAttribute(QStringLiteral("SoftCode"), settings.software);
    element.setAttribute(QStringLiteral("TCRCode"), settings.device);
    element.setAttribute(QStringLiteral("IsIssuerInVAT"), boolText(settings.issuerInVat));
    element.setAttribute(QStringLiteral("IsSimplifiedInv"), boolText(settings.simplifiedInvoice));
    element.setAttribute(QStringLiteral("IssueDateTime"), m_dateTimeText);
    element.setAttribute(QStringLiteral("InvNum"), m_invoiceNumber);
    element.setAttribute(QStringLiteral("IIC"), m_iic);
    element.setAttribute(QStringLiteral("IICSignature"), m_iicSignature);
    element.setAttribute(QStringLiteral("TypeOfInv"), QStringLiteral("CASH"));
    // The bare number, as in the signature line; InvNum above carries the compound one.
    element.setAttribute(QStringLiteral("InvOrdNum"), number);
    element.setAttribute(QStringLiteral("IsReverseCharge"), QStringLiteral("false"));

    QDomElement items = doc.createElement(QStringLiteral("Items"));
    // The map is sorted by its text key, so the summary follows that order and not the order of
    // the lines: 21.00 comes before 7.00.
    QMap<QString, SameTax> groups;
    DocumentItemModel *lines = invoice->documentItemModel();
    for (int i = 0; i < lines->rowCount(); ++i) {
        const DocumentItem *line = lines->at(i);
        const double quantity = line->quantity();
        const double lineTotal = line->total();
        // An exempt line counts as untaxed whatever tax amount it holds, so its whole total
        // becomes the price before tax.
        const double tax = line->taxExemptId() != 0 ? 0.0 : line->taxAmount();
        QString measure = line->item()->measure();
        if (measure.isEmpty())
            measure = QStringLiteral("kom");
        // A line of quantity 0 has no total to divide: its unit price after
        // discount stands for it.
        const double unitAfterDiscount = quantity != 0.0
            ? lineTotal / quantity
            : line->unitPrice() * (100.0 - line->discountPercent()) / 100.0;

        QDomElement item = doc.createElement(QStringLiteral("I"));
        // Trimming comes before the cut, so leading blanks do not use up the 50 characters.
        item.setAttribute(QStringLiteral("N"), line->item()->name().trimmed().left(50));
        item.setAttribute(QStringLiteral("U"), measure);
        item.setAttribute(QStringLiteral("Q"), EFIService::amountText(quantity, 3));
        item.setAttribute(QStringLiteral("UPB"), EFIService::amountText(line->priceWithoutTax(), 4));
        // The tolerance keeps a tiny floating-point remainder from being sent as a discount. The
        // test looks at the discount, while the attribute carries its percentage.
        if (qAbs(line->discount()) > 1e-12)
            item.setAttribute(QStringLiteral("R"), EFIService::amountText(line->discountPercent(), 2));
        const QString exempt = line->taxExemptId() != 0 ? line->taxExemptCode() : QString();
        if (line->taxExemptId() != 0)
            item.setAttribute(QStringLiteral("EX"), exempt);
        const QString rate = EFIService::amountText(line->taxPercent(), 2);
        // The amounts are kept as texts because the group sums read them back, and so add up what
        // the request shows. A line total of 12.10 with 2.10 tax gives a PB of 10.00.
        const QString va = EFIService::amountText(tax, 4);
        const QString pb = EFIService::amountText(lineTotal - tax, 4);
        item.setAttribute(QStringLiteral("VR"), rate);
        item.setAttribute(QStringLiteral("VA"), va);
        item.setAttribute(QStringLiteral("PB"), pb);
        item.setAttribute(QStringLiteral("UPA"), EFIService::amountText(unitAfterDiscount, 4));
        item.setAttribute(QStringLiteral("PA"), EFIService::amountText(lineTotal, 4));
        items.appendChild(item);
        qDebug().noquote() << m_owner->objectName()
                           << EFIService::amountText(quantity * line->priceWithoutTax(), 4);

        // Rate and exemption form the key together, so exempt and taxed lines of the same rate
        // stay apart. The first line of a key creates its group with zero sums.
        SameTax &group = groups[rate + exempt];
        group.count += 1;
        group.priceBefVat += pb.toDouble();
        group.vatAmt += va.toDouble();
        group.vatRate = rate;
        group.exempt = exempt;
    }
    element.appendChild(items);

    double totalWithoutTax = 0;
    double totalTax = 0;
    QDomElement sameTaxes = doc.createElement(QStringLiteral("SameTaxes"));
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        // Each group is rounded before it is added, so the totals agree with amounts in cents. Two
        // groups with 1.004 and 2.004 tax give 1.00 + 2.00 = 3.00, while the unrounded sum 3.008
        // would come out as 3.01.
        totalWithoutTax += nearestCent(it->priceBefVat);
        totalTax += nearestCent(it->vatAmt);
        QDomElement same = doc.createElement(QStringLiteral("SameTax"));
        same.setAttribute(QStringLiteral("NumOfItems"), QString::number(it->count));
        same.setAttribute(QStringLiteral("PriceBefVAT"), EFIService::amountText(it->priceBefVat, 2));
        if (!it->exempt.isEmpty())
            same.setAttribute(QStringLiteral("ExemptFromVAT"), it->exempt);
        same.setAttribute(QStringLiteral("VATRate"), it->vatRate);
        same.setAttribute(QStringLiteral("VATAmt"), EFIService::amountText(it->vatAmt, 2));
        sameTaxes.appendChild(same);
    }
    // A seller outside VAT sends neither the summary nor the tax total. The groups are still
    // needed for him, since TotPriceWoVAT comes from them.
    if (settings.issuerInVat) {
        element.appendChild(sameTaxes);
        element.setAttribute(QStringLiteral("TotVATAmt"), EFIService::amountText(totalTax, 2));
    }
    element.setAttribute(QStringLiteral("TotPriceWoVAT"), EFIService::amountText(totalWithoutTax, 2));
    element.setAttribute(QStringLiteral("TaxFreeAmt"), QStringLiteral("0.00"));
    // Taken from the invoice itself and not from the groups, because this is the total that was
    // signed.
    element.setAttribute(QStringLiteral("TotPrice"), EFIService::amountText(total, 2));

    QDomElement payMethods = doc.createElement(QStringLiteral("PayMethods"));
    DocumentPaymentModel *payments = invoice->documentPaymentModel();
    for (int i = 0; i < payments->rowCount(); ++i) {
        const DocumentPayment *payment = payments->at(i);
        const QString type = payment->paymentType()->fiscalTypeName();
        if (type == QLatin1String("SVOUCHER"))
            qCritical().noquote() << m_owner->objectName() << "URGENT VAUČERI";
        QDomElement method = doc.createElement(QStringLiteral("PayMethod"));
        method.setAttribute(QStringLiteral("Type"), type);
        method.setAttribute(QStringLiteral("Amt"), EFIService::amountText(payment->price(), 2));
        payMethods.appendChild(method);
    }
    element.appendChild(payMethods);

    QDomElement seller = doc.createElement(QStringLiteral("Seller"));
    seller.setAttribute(QStringLiteral("IDType"), QStringLiteral("TIN"));
    seller.setAttribute(QStringLiteral("Name"), invoice->company()->name());
    // The same company code as in the signature line; only the name comes from the invoice's
    // company.
    seller.setAttribute(QStringLiteral("IDNum"), settings.company);
    element.appendChild(seller);

    // Customer id 0 means no buyer, and the element is left out. An id whose customer record is
    // not there gives a buyer with an empty name.
    if (invoice->customerId() != 0) {
        QDomElement buyer = doc.createElement(QStringLiteral("Buyer"));
        const Subject *customer = invoice->customer();
        buyer.setAttribute(QStringLiteral("Name"), customer ? customer->name() : QString());
        // The type and the number go together: without a code, neither is written.
        if (customer && !customer->code().isEmpty()) {
            buyer.setAttribute(QStringLiteral("IDType"), QStringLiteral("TIN"));
            buyer.setAttribute(QStringLiteral("IDNum"), customer->code());
        }
        element.appendChild(buyer);
    }
    // The request is a handle to a node of the frame's document, so this puts the invoice into
    // what will be sent. No failure exit follows the first write to the frame.
    request.appendChild(element);
    return true;
}
