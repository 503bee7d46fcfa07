/*
 * Holds a receipt's contents and print state, and computes its totals from the sale and payment
 * lines. The state setters signal only real changes, while notifyCompleted and notifyFailed signal
 * on each call and change no state themselves.
 */
#include "FPReceipt.h"

FPReceipt::FPReceipt(QObject *parent)
    : QObject(parent)
{
}

void FPReceipt::clear()
{
    id = 0;
    returnId = 0;
    fiscal = true;
    // State goes through the setters so that listeners hear of the reset; the plain members change
    // silently.
    setQueued(false);
    setPrinting(false);
    setFiscalId(0);
    setLastError(QString());
    user = FPUser();
    customerId = 0;
    customerName.clear();
    customerCode.clear();
    customerAddress.clear();
    sales.clear();
    payments.clear();
    items.clear();
    code.clear();
}

double FPReceipt::total() const
{
    double sum = 0.0;
    for (const FPSale &sale : sales) {
        if (sale.item > 0)
            sum += sale.amount();
    }
    return sum;
}

double FPReceipt::paymentTotal() const
{
    double sum = 0.0;
    for (const FPPayment &payment : payments) {
        // One zero payment overrides the others: 5.00 and 0 on a 12.00 receipt give 12.00. With no
        // payments the result is 0.
        if (payment.received == 0.0)
            return total();
        sum += payment.received;
    }
    return sum;
}

void FPReceipt::setQueued(bool queued)
{
    if (m_queued == queued)
        return;
    m_queued = queued;
    emit queuedChanged(queued);
}

void FPReceipt::setPrinting(bool printing)
{
    if (m_printing == printing)
        return;
    m_printing = printing;
    emit printingChanged(printing);
}

void FPReceipt::setFiscalId(int fiscalId)
{
    if (m_fiscalId == fiscalId)
        return;
    m_fiscalId = fiscalId;
    emit fiscalIdChanged(fiscalId);
}

void FPReceipt::notifyCompleted()
{
    emit completed();
}

void FPReceipt::notifyFailed()
{
    emit failed();
}

void FPReceipt::setLastError(QString lastError)
{
    if (m_lastError == lastError)
        return;
    m_lastError = lastError;
    emit lastErrorChanged(lastError);
}
