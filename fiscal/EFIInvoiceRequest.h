#pragma once

#include "EFISettings.h"

#include <QString>

class Document;
class EFISoapFrame;
class Object;

// The RegisterInvoiceRequest of a closed sales invoice, built in the frame's
// request document: the invoice identification code (IIC) and its signature,
// the lines, the tax summary, the totals, the payment methods, the seller
// and the buyer. Nothing is sent here.
class EFIInvoiceRequest
{
public:
    EFIInvoiceRequest(EFISoapFrame &frame, Object *owner);

    // False, with the reason on the owner, when the invoice cannot be
    // represented (a line without item, no seller, a payment without type)
    // or its signature line cannot be signed; the request is then not built.
    bool build(const EFISettings &settings, Document *invoice);

    // Values of the last invoice built.
    QString dateTimeText() const { return m_dateTimeText; }
    QString invoiceNumber() const { return m_invoiceNumber; }
    QString iic() const { return m_iic; }
    QString iicSignature() const { return m_iicSignature; }
    QString signatureLine() const { return m_signatureLine; }

private:
    bool fail(const QString &text) const;
    bool check(Document *invoice) const;

    EFISoapFrame &m_frame;
    Object *m_owner;
    QString m_dateTimeText;
    QString m_invoiceNumber;
    QString m_iic;
    QString m_iicSignature;
    QString m_signatureLine;
};
