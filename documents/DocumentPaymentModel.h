#pragma once

#include "DocumentPayment.h"
#include "SyncTableTemplate.h"

#include <QDateTime>

// The payments of one document, owned by it: loaded with the document,
// merged from the payment panels (one cash row per document), summed, and
// shown in three columns: the payment's label, the amount received and the
// change.
class DocumentPaymentModel : public SyncTableTemplate<DocumentPayment>
{
    Q_OBJECT
    Q_PROPERTY(int documentId READ documentId WRITE setDocumentId NOTIFY documentIdChanged)

public:
    explicit DocumentPaymentModel(QObject *parent = nullptr);
    ~DocumentPaymentModel() override;

    int documentId() const { return m_documentId; }
    // Replaces the rows by the stored payments of a document; a failing
    // SELECT leaves the model as it was.
    void load(int documentId);

    double total() const;
    // Lets the payments that may give change follow the amount due (the
    // document's total, to the cent): each books what the other payments
    // leave, never more than was handed over, and the rest is change. A
    // card or transfer keeps what it was charged. True when a payment's
    // amount changed.
    bool settle(double due);
    // The share of the payments made now (fiscal type 0 or more) in the
    // whole; 1 without payments or when they sum to 0.
    double paidShare() const;
    // The latest due date of the payments, never earlier than now.
    QDateTime maxDueDate() const;
    bool hasType(int type) const;
    DocumentPayment *findByType(int type) const;
    bool hasGuarantor() const;
    // Turns the rows into new rows of no document, for a copy of it.
    void dbDetach();

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text of column 0: the type's name, then terminal, reference,
    // guarantor and a future due date, each on its own line.
    static QString label(const DocumentPayment *payment);

signals:
    void documentIdChanged(int documentId);

public slots:
    void setDocumentId(int documentId);
    // The sum of the prices of the payments whose type has the flag column
    // `requirement` set ("installment", "client", "contact" …).
    double requirementSum(const QString &requirement) const;
    // Takes a payment over. A cash payment is added into the document's
    // cash row when it has one; everything else becomes a row of its own.
    void merge(DocumentPayment *dp);
    // The row a cash payment is merged into, null when there is none.
    DocumentPayment *cashRow() const;
    // Takes a cash payment over in place of the cash row: the amounts
    // handed over were typed anew, so the row holds the new ones (a row of
    // its own when there is no cash row yet).
    void replaceCash(DocumentPayment *dp);
    // Replaces the rows by the payments of the documents linked to this one
    // in a layer of the document graph, summed per terminal, type and
    // reference; the rows have no id.
    void loadRelated(int document_id, const QString &layer);

private:
    void takeCash(DocumentPayment *dp, bool add);
    void resetToList(const QList<Record *> &list, const QMap<int, Record *> &index);

    int m_documentId = 0;
};
