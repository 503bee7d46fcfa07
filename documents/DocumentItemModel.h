#pragma once

#include "DocumentItem.h"
#include "LineLedger.h"
#include "RecordJournal.h"
#include "SyncTableTemplate.h"

#include <QMap>
#include <QModelIndexList>
#include <QPointer>
#include <QSet>

class Discount;
class ItemStockModel;

// The lines of one document: their totals and tax sums, the merging of an
// added line into an equal one, discounts applied to chosen lines, stock
// needs, the transactional part of the document's save, and the receipt
// table of seven columns.
//
// The sums are kept up to date line by line: each line tells the model
// once when it changes, and the model takes note before it answers, so
// the cost of adding a line does not grow with the document.
class DocumentItemModel : public SyncTableTemplate<DocumentItem>
{
    Q_OBJECT
    Q_PROPERTY(int documentId READ documentId WRITE setDocumentId NOTIFY documentIdChanged)
    Q_PROPERTY(double total READ total NOTIFY totalChanged)

public:
    explicit DocumentItemModel(QObject *parent = nullptr);
    ~DocumentItemModel() override;

    int documentId() const { return m_documentId; }
    // A model of stock rows by item id for the quantity tool tip; the model
    // only reads it.
    void setStockByItem(ItemStockModel *model);
    ItemStockModel *stockByItem() const;
    // The stock direction of the document's type (−1: goods leave stock).
    int stock() const { return m_stock; }
    void setStock(int stock) { m_stock = stock; }

    // --- sums (exact; no rounding of the sums)
    double taxTotal() const;
    double discountTotal() const;
    // Sum of the lines' quantity × price without tax × (100 − discount %)
    // / 100, each at 4 decimals.
    double netValueTotal() const;
    // Whether any line has a quantity for delivery (kept with the sums, so
    // the document's check after every save does not read every line).
    bool hasDelivery() const;
    // Whether any line is exempt from tax (a fiscal printer has no group
    // for such a line).
    bool hasTaxExemptLine() const;
    QMap<int, double> totalByTaxGroup() const;

    // --- loading and adding lines
    void load(int documentId);
    // Merges the line into an equal one (which it then replaces) or appends
    // it. The model owns the line afterwards, unless an addition and an
    // equal return cancelled each other: then false, and the caller still
    // owns it.
    bool merge(DocumentItem *di);
    void applyDiscount(Discount *d, const QModelIndexList &selected);
    void dbDetach();

    // --- the document's save (run inside its transaction)
    // Deletes the stored lines that merges replaced, then saves the new and
    // changed lines with their discount rows. False at the first failure.
    bool dbSave();
    // The transaction is in: rows deleted by dbSave() are let go.
    void saveCommitted();
    // The transaction was rolled back: every line and discount row that
    // dbSave() wrote gets back its id, state and pending changes, and the
    // replaced lines wait for the next save again.
    void saveRolledBack();
    // Takes every line off the model; the stored ones are deleted by the
    // document's next save, inside its transaction, with the replaced ones.
    void deleteAllOnSave();
    // The same for the lines at these rows.
    void deleteRowsOnSave(const QList<int> &positions);
    // Lines back on the model are no longer the save's to delete.
    void restoreRowLists(const RowLists &lists) override;
    // Stored lines replaced by merges, waiting for the save to delete them.
    const QList<DocumentItem *> &replacedLines() const { return m_replaced; }

    // --- what a line tells its model (DocumentItem::reportChange)
    void lineChanged(DocumentItem *line);

    // --- table model (seven columns of the receipt table)
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Whether the document that owns the lines takes no change.
    bool ownerReadOnly() const;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

public slots:
    double total() const;
    double taxBaseSum() const;
    double totalExempt() const;
    int warranties() const;
    double requiredQuantity(DocumentItem *di) const;
    int missingFlags(DocumentItem *di) const;
    int missingFlags() const;
    void reloadStock();
    void setDocumentId(int documentId);
    void clearEmptyDiscounts();
    void setItemPrice(double price, int row);
    void setItemTotal(double total, int row);
    void setItemQuantity(double quantity, int row);
    void loadRelated(int document_id, const QString &layer);
    void addItemId(int itemId, double quantity = 1);

signals:
    void documentIdChanged(int documentId);
    void totalChanged();

private:
    // Brings the ledger up to date with the changed lines (or rebuilds it
    // after changes it did not see) before it answers.
    void ensureFresh() const;
    void watchMasterData() const;
    void markStale();
    void appendLine(DocumentItem *line);
    void takeOutReplaced(DocumentItem *row);
    bool equalForMerge(DocumentItem *row, DocumentItem *di) const;
    bool loadRows(const QString &statement, const QVariantList &values, int documentId);
    void dropReplaced();
    void announceRow(int row);
    bool stockChecked(const DocumentItem *di) const;
    int availableMissing(DocumentItem *di, const Decimal &required) const;
    static QString stockKey(const DocumentItem *line);

    QVariant display(const DocumentItem *line, int row, int column) const;
    QVariant decoration(DocumentItem *line, int column) const;
    QVariant toolTip(DocumentItem *line, int column) const;
    QVariant edit(const DocumentItem *line, int column) const;

    int m_documentId = 0;
    int m_stock = 0;
    QPointer<ItemStockModel> m_stockByItem;

    mutable LineLedger m_ledger;
    mutable QSet<DocumentItem *> m_changed;
    mutable bool m_stale = true;
    // Set while the model changes its own rows, which it books itself.
    int m_ownChange = 0;
    mutable QPointer<QAbstractItemModel> m_watchedItems;
    mutable QPointer<QAbstractItemModel> m_watchedTaxes;

    QList<DocumentItem *> m_replaced;
    RecordJournal m_journal;
    QList<DocumentItem *> m_saved;
};
