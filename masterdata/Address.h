#pragma once

#include "Record.h"

#include <QDebug>

// One row of table "address": a recipient, a street address, a city and a
// country. A document holds its delivery address as one; the delivery panel
// edits the same object. Both hold it through the record's observer list,
// so the last holder to let go deletes it.
class Address : public Record
{
public:
    Address();
    ~Address() override;
};

QDebug operator<<(QDebug debug, const Address *address);
