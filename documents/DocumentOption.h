#pragma once

#include "Record.h"

// A reason or variant a user attaches to a document, above all the reason
// of a refund or correction (table "document_option", from the central
// server).
class DocumentOption : public Record
{
public:
    DocumentOption();
    ~DocumentOption() override;

    // false for other ids; else whether version, name or type differ.
    bool differs(const DocumentOption &other) const;
};
