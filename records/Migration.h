#pragma once

#include "Record.h"

// One row of table "migration": a database version and when it was applied.
class Migration : public Record
{
public:
    Migration() { m_tableName = QStringLiteral("migration"); }
};
