#pragma once

#include <QString>

class Cipher;

// The codes under which the tax authority knows the seller, its premises,
// cash register and software: the plain values the requests are built from.
struct EFISettings
{
    QString company;        // the seller's tax number (PIB)
    QString store;          // business unit (premises) code
    QString device;         // electronic cash register (ENU) code
    QString software;       // software code
    QString tcrIntId;       // the register's internal id, for its registration
    QString operatorCode;   // operator registered at the tax authority
    QString companyName;
    QString maintainerCode; // software maintainer code
    bool issuerInVat = true;
    bool simplifiedInvoice = false;

    static const char *const defaultOperatorCode;

    EFISettings();

    // The first missing setting as the operator reads it, or an empty text
    // when the seller is fully set up. The holder counts as having no
    // certificate and no key when it is null.
    QString firstGap(const Cipher *holder) const;
};
