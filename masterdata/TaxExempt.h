#pragma once

#include "Record.h"

// A reason, with its official code, for selling without tax (table
// "tax_exempt").
class TaxExempt : public Record
{
public:
    TaxExempt();
    ~TaxExempt() override;

    QString code() const;
};
