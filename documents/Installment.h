#pragma once

#include "Record.h"

#include <QDebug>

// One installment of a document paid on deferred terms (table
// "installment"): due date, amount and, once paid, the payment date.
class Installment : public Record
{
public:
    Installment();
    ~Installment() override;
};

QDebug operator<<(QDebug debug, const Installment *installment);
