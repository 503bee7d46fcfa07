#pragma once

#include "Record.h"

// A way of paying that the installation offers (table "payment_type"): its
// fiscal kind and the flags that say which extra data a payment of it needs.
// The rows come from the central server.
class PaymentType : public Record
{
public:
    // Stored in `fiscal_id` and copied into each payment's `type`.
    enum FiscalType {
        Advance = -1,
        Cash = 0,
        Credit = 1,
        Cheque = 2,
        Card = 3,
        Transfer = 4,
        Voucher = 5,
        CompanyCard = 6,
        Instant = 7,
        OtherCashless = 8
    };

    PaymentType();
    ~PaymentType() override;

    int fiscalType() const;
    bool change() const;
    bool dueDate() const;
    bool sole() const;
    bool client() const;
    int remoteId() const;
    // A flag column (terminal, reference, guarantor, contact, installment …).
    bool flag(const QString &column) const;

    // The tax authority's payment method code of this type's fiscal kind.
    QString fiscalTypeName() const;
    static QString fiscalTypeName(int fiscalType);
    // The label of a kind in the list of the seven payment kinds (0 to 6);
    // empty for the others.
    static QString fiscalTypeLabel(int fiscalType);
    // The resource path of a kind's icon.
    static QString iconPath(int fiscalType);
};
