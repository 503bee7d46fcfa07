#pragma once

#include "SyncTableTemplate.h"

#include <QList>

class DocumentPayment;
class DocumentPaymentModel;

// The payments of a document as they stood before a payment was merged
// into them, so that a completion the point-of-sale core refused can take
// that payment back: a second attempt then pays the total once, not twice.
class PaymentSnapshot
{
public:
    explicit PaymentSnapshot(DocumentPaymentModel *model);

    // Rows added since leave the model (and the table, when stored); the
    // rows that were there get their amounts back.
    void restore();

private:
    struct Amounts
    {
        DocumentPayment *payment;
        double price;
        double received;
    };

    DocumentPaymentModel *m_model;
    SyncTableTemplate<DocumentPayment>::RowLists m_lists;
    QList<Amounts> m_amounts;
};
