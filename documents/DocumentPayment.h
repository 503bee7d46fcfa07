#pragma once

#include "Record.h"

#include <QDateTime>
#include <QDebug>

class PaymentTerminal;
class PaymentType;
class Subject;

// One payment booked on a document (table "payment"): the amount, the
// payment type with its fiscal kind, and what the type asks for (terminal,
// reference, guarantor, due date). Setters change the row in memory; the
// document's save writes it.
class DocumentPayment : public Record
{
public:
    DocumentPayment();
    ~DocumentPayment() override;

    double price() const;
    void setPrice(double price);
    double received() const;
    void setReceived(double received);
    // What was handed back: received minus price (negative when less was
    // received than booked).
    double change() const;
    int type() const;
    QString reference() const;
    void setReference(const QString &reference);
    QDateTime dueDate() const;
    void setDueDate(const QDateTime &dueDate);
    void setGuarantorId(int id);
    void setTerminalId(int id);
    // Copies the type's remote id (for the central server), id and fiscal
    // kind. Later changes of the type row do not reach the payment.
    void setPaymentType(const PaymentType *type);

    // Look-ups in the process-wide models; null when the id is 0 or unknown.
    PaymentType *paymentType() const;
    PaymentTerminal *terminal() const;
    Subject *guarantor() const;

    // Whether the payment carries what its type asks for: a non-empty
    // reference, a known terminal, a known guarantor. A payment without a
    // known type is valid.
    bool isValid() const;
    // The record's validity check in its usual sense: true when invalid.
    bool hasErrors() override;
};

QDebug operator<<(QDebug debug, const DocumentPayment *payment);
