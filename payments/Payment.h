#pragma once

#include <QMetaType>
#include <QSqlRecord>
#include <QString>

class PaymentTerminal;
class PaymentType;

// One payment of a receipt on its way to a fiscal printer: kind, terminal,
// reference, the amount paid and what the customer handed over. A plain
// value, no table row; the type and terminal point into their process-wide
// models.
class Payment
{
public:
    Payment() = default;
    Payment(const Payment &other) = default;
    Payment &operator=(const Payment &other) = default;

    double amount() const { return m_amount; }
    void setAmount(double amount);
    // What was handed over: never less than the amount, since a payment
    // recorded with less (or nothing) received counts as paid exactly. A
    // refund (negative amount) is paid out exactly.
    double received() const;
    void setReceived(double received);
    // What goes back to the customer; never negative, 0 on a refund.
    double change() const;

    QSqlRecord record;
    PaymentType *paymentType = nullptr;
    PaymentTerminal *terminal = nullptr;
    QString reference;

private:
    double m_amount = 0;
    double m_received = 0;
};

Q_DECLARE_METATYPE(Payment)
