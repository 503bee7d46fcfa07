#include "Payment.h"

#include <QtGlobal>

void Payment::setAmount(double amount)
{
    if (m_amount != amount)
        m_amount = amount;
}

double Payment::received() const
{
    // A refund pays money out: nothing is handed over, so nothing may come
    // back as change (a stored 0 would otherwise read as 10 of change on a
    // refund of 10).
    if (m_amount < 0)
        return m_amount;
    return qMax(m_amount, m_received);
}

void Payment::setReceived(double received)
{
    if (m_received != received)
        m_received = received;
}

double Payment::change() const
{
    return received() - m_amount;
}
