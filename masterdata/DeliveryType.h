#pragma once

#include "Record.h"

// One row of table "delivery_type": a way in which the goods of a document
// reach the customer. The rows come only from the central server.
class DeliveryType : public Record
{
public:
    DeliveryType() { m_tableName = QStringLiteral("delivery_type"); }
};
