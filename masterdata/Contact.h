#pragma once

#include "Record.h"

#include <QDebug>

// The contact person a document may name (table "contact"): a buyer as a
// private person. Every column goes through value() and setValue().
class Contact : public Record
{
public:
    Contact();
    ~Contact() override;

    // Deletes the stored contact `id` unless a document names it: a contact
    // taken off a saved document goes once the document is stored without
    // it, and one that another document names stays. Returns the rows
    // deleted (0 or 1), or -1 with the reason in *error when the statement
    // failed.
    static int deleteUnnamed(int id, QString *error = nullptr);
};

QDebug operator<<(QDebug debug, const Contact *contact);
