#pragma once

#include "Record.h"

// One row of table "country"; addresses and contacts point to it.
class Country : public Record
{
public:
    Country() { m_tableName = QStringLiteral("country"); }
};
