#pragma once

#include "Record.h"

// A row of table "shift_user": one user working in one shift.
class ShiftUser : public Record
{
public:
    ShiftUser() { m_tableName = QStringLiteral("shift_user"); }

    int userId() const { return value(QStringLiteral("user_id")).toInt(); }
};
