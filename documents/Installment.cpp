/*
 * Binds a record to the installment table and prints one for debugging, where a null pointer is
 * written out as text.
 */
#include "Installment.h"

Installment::Installment()
{
    m_tableName = QStringLiteral("installment");
}

Installment::~Installment() = default;

QDebug operator<<(QDebug debug, const Installment *installment)
{
    QDebugStateSaver saver(debug);
    if (!installment)
        return debug << "Rata: null";
    debug.nospace() << "Rata: " << installment->id() << " - " << installment->value(QStringLiteral("amount")).toDouble();
    return debug;
}
