/*
 * Ties a record to table "address" and prints one for the log, with a null pointer written as text
 * instead of followed.
 */
#include "Address.h"

Address::Address()
{
    m_tableName = QStringLiteral("address");
}

Address::~Address() = default;

QDebug operator<<(QDebug debug, const Address *address)
{
    QDebugStateSaver saver(debug);
    if (!address)
        return debug << "Address(nullptr)";
    debug.nospace().noquote() << "Address: " << address->id() << " - "
                              << address->value(QStringLiteral("address")).toString();
    return debug;
}
