#pragma once

#include "DocumentItemDiscount.h"
#include "SyncTableTemplate.h"

#include <QList>

class RecordJournal;

// The discounts applied to one document line (or one sales line value), in
// the order they were applied: a row of mode 2 takes its percent of what
// the rows before it left, so the order is part of their meaning.
class DocumentItemDiscountModel : public SyncTableTemplate<DocumentItemDiscount>
{
    Q_OBJECT
    Q_PROPERTY(double baseValue READ baseValue WRITE setBaseValue NOTIFY baseValueChanged)
    Q_PROPERTY(double discount READ discount NOTIFY discountChanged)
    Q_PROPERTY(double discountedValue READ discountedValue NOTIFY discountedValueChanged)

public:
    explicit DocumentItemDiscountModel(QObject *parent = nullptr);
    ~DocumentItemDiscountModel() override;

    int documentItemId() const { return m_documentItemId; }
    double baseValue() const { return m_baseValue; }
    double discount() const { return m_discount; }
    double discountedValue() const { return m_discountedValue; }

    // Replaces the rows by the line's rows in the table; a failed query
    // keeps the rows and the remembered line id.
    void load(int documentItemId);
    // Remembers the line id and writes it into every row.
    void setDocumentItemId(int id);
    // Same rows, in order: the same discount, apply mode and, where this
    // list's row has a percent, the same percent. Amounts are not compared.
    bool equals(const DocumentItemDiscountModel *other) const;

    // Appends a row (inside a model reset, as the views expect).
    void append(DocumentItemDiscount *row);

    // --- removing all rows
    // Takes every row out of the list; rows that are in the table stay
    // queued until the line's save deletes them, so that a save that fails
    // leaves the line and its discounts as they were in the table.
    void removeAllLater();
    // Takes every row out and deletes the stored ones from the table at
    // once (lines that are never saved as a whole).
    void removeAllNow();
    // Rows taken out and not yet deleted from the table.
    const QList<DocumentItemDiscount *> &removed() const { return m_removed; }
    // Deletes the queued rows from the table. With a journal the deleted
    // rows stay queued (marked new) until releaseDeleted(), so that a roll
    // back can queue them again; without one they are let go at once.
    bool dbDeleteRemoved(RecordJournal *journal);
    // Lets go of the queued rows that were deleted from the table.
    void releaseDeleted();
    // Lets go of every queued row without touching the table (the line
    // became a new copy).
    void dropRemoved();
    // Whether a save has anything to write: changed or new rows, queued
    // deletions.
    bool hasWork() const;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

public slots:
    // Adds the other list's amounts into this list's amount rows (after
    // equals() said true; percent rows follow the line's new quantity).
    void mergeModel(DocumentItemDiscountModel *other);
    // Deletes the rows without percent and amount; a row whose delete
    // fails stays.
    void clearEmptyDiscounts();
    void setBaseValue(double value);

signals:
    void baseValueChanged(double value);
    void discountChanged(double value);
    void discountedValueChanged(double value);

private:
    void takeAllRows(QList<Record *> *taken);

    int m_documentItemId = 0;
    double m_baseValue = 0;
    double m_discount = 0;
    double m_discountedValue = 0;
    QList<DocumentItemDiscount *> m_removed;
};
