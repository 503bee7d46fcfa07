#pragma once

#include "Record.h"

// One row of table "city"; addresses and contacts point to it.
class City : public Record
{
public:
    City() { m_tableName = QStringLiteral("city"); }
};
