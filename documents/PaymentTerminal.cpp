/*
 * Ties a record to the payment_terminal table, reads its deletion mark and prints it, null
 * pointers included.
 */
#include "PaymentTerminal.h"

PaymentTerminal::PaymentTerminal()
{
    m_tableName = QStringLiteral("payment_terminal");
}

PaymentTerminal::~PaymentTerminal() = default;

bool PaymentTerminal::isDeleted() const
{
    return value(QStringLiteral("deleted")).toInt() != 0;
}

QDebug operator<<(QDebug debug, const PaymentTerminal *terminal)
{
    // Restores the caller's spacing on return, which nospace would otherwise leave changed.
    QDebugStateSaver saver(debug);
    if (!terminal)
        return debug << "Platni terminal: null";
    debug.nospace() << "Platni terminal: " << terminal->id() << " - " << terminal->name();
    return debug;
}
