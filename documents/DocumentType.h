#pragma once

#include "Record.h"

// A kind of document and its behaviour switches (table "document_type"):
// numbering series, stock effect, payments, fiscal role, synchronisation.
// Read only; the table is seeded by the installation scenario.
class DocumentType : public Record
{
public:
    DocumentType();
    ~DocumentType() override;

    int code() const;
    int report() const;
    int active() const;
    int fiscal() const;
    int sync() const;
    int item() const;
    int contact() const;
    int exempt() const;
    int stock() const;
    bool installment() const;
    bool payment() const;
    bool customer() const;
    QString type() const;
    QString note() const;
};
