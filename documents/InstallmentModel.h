#pragma once

#include "Installment.h"
#include "SyncTableTemplate.h"

// The repayment plan of one document, owned by it (a receipt may keep one
// of its own): seven read-only columns, the sum of the amounts, the document
// id written into every row.
class InstallmentModel : public SyncTableTemplate<Installment>
{
    Q_OBJECT
    Q_PROPERTY(int documentId READ documentId WRITE setDocumentId NOTIFY documentIdChanged)

public:
    explicit InstallmentModel(QObject *parent = nullptr);
    ~InstallmentModel() override;

    int documentId() const { return m_documentId; }
    // Replaces the rows by the stored installments of a document; a failing
    // SELECT leaves the model as it was.
    void load(int documentId);
    // Turns every row into a new row of no document, for a copy of it.
    void dbDetach();

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void documentIdChanged(int documentId);

public slots:
    void setDocumentId(int documentId);
    // Unrounded; callers format it with 2 decimals.
    double sum() const;

private:
    int m_documentId = 0;
};
