/*
 * Copies a payment model's rows and amounts and puts them back on request: added rows leave the
 * table and the model, earlier rows regain their price and received amount.
 */
#include "PaymentSnapshot.h"

#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"

#include <QDebug>

PaymentSnapshot::PaymentSnapshot(DocumentPaymentModel *model)
    : m_model(model)
    , m_lists(model->rowLists())
{
    for (int i = 0; i < model->rowCount(); ++i) {
        DocumentPayment *payment = model->at(i);
        m_amounts.append({payment, payment->price(), payment->received()});
    }
}

void PaymentSnapshot::restore()
{
    // The added rows must be found before restoreRowLists() runs, since the restored lists no
    // longer hold them.
    QList<Record *> added;
    for (Record *row : m_model->rowLists().rows) {
        if (!m_lists.rows.contains(row))
            added.append(row);
    }
    for (Record *row : qAsConst(added)) {
        if (row->id() != 0 && !row->deleteFromTable())
            qCritical() << "Placanje nije obrisano" << row->id() << row->lastError();
    }
    m_model->restoreRowLists(m_lists);
    // A row that something else still observes is not deleted.
    for (Record *row : qAsConst(added)) {
        row->removeObserver(m_model);
        if (row->observerCount() == 0)
            delete row;
    }
    for (const Amounts &amounts : qAsConst(m_amounts)) {
        amounts.payment->setPrice(amounts.price);
        amounts.payment->setReceived(amounts.received);
    }
}
