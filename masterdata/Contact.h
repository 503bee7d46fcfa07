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
};

QDebug operator<<(QDebug debug, const Contact *contact);
