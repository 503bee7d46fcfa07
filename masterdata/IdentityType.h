#pragma once

#include "Record.h"

// A kind of buyer identification with its official code (table
// "identity_type"); subjects point to it.
class IdentityType : public Record
{
public:
    IdentityType();
    ~IdentityType() override;

    QString code() const;
    QString description() const;
};
