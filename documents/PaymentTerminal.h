#pragma once

#include "Record.h"

#include <QDebug>

// A bank's card terminal through which card payments pass (table
// "payment_terminal"); kept by the central server, read here.
class PaymentTerminal : public Record
{
public:
    PaymentTerminal();
    ~PaymentTerminal() override;

    // Withdrawn terminals stay in the table but take no new payments.
    bool isDeleted() const;
};

QDebug operator<<(QDebug debug, const PaymentTerminal *terminal);
