#pragma once

#include "LineArithmetic.h"
#include "Record.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonObject>
#include <QPointer>
#include <QSqlRecord>

class Discount;
class DocumentItemDiscountModel;
class DocumentItemModel;
class Item;
class ItemStock;
class RecordJournal;

// One line of a document (table "document_item"): an item with its unit
// price including tax, quantity, discounts, tax and the variant data of the
// stock it comes from. Every change of price, quantity, item, exemption or
// discounts recomputes the line's stored discount, total and tax.
class DocumentItem : public Record
{
public:
    DocumentItem();
    ~DocumentItem() override;

    // --- item and stock
    void setItemId(int itemId);
    int itemId() const;
    // From the item model; null when the line has no item or the model lacks it.
    Item *item() const;
    void applyItemDiscount();
    void setItemStock(ItemStock *stock);

    // --- columns
    int bundleItemId() const;
    void setBundleItemId(int id);
    int documentId() const;
    void setDocumentId(int id);
    int userId() const;
    void setUserId(int id);
    int itemStockId() const;
    void setItemStockId(int id);
    QString description() const;
    void setDescription(const QString &description);
    QString size() const;
    QString color() const;
    QString serial() const;
    QString batch() const;
    QString dot() const;
    void setSize(const QString &size);
    void setColor(const QString &color);
    void setSerial(const QString &serial);
    void setBatch(const QString &batch);
    void setDot(const QString &dot);
    QDateTime produced() const;
    QDateTime expires() const;
    void setProduced(const QDateTime &produced);
    void setExpires(const QDateTime &expires);
    double quantity() const;
    void setQuantity(double quantity);
    double price() const;
    void setPrice(double price);
    double discount() const;
    double discountPercent() const;
    double delivery() const;
    void setDelivery(double delivered);
    int taxExemptId() const;
    void setTaxExemptId(int id);
    bool reserve() const;
    void setReserve(bool reserve);

    // --- derived texts
    QString measure() const;
    QString code() const;
    QString taxExemptCode() const;
    QString variantText() const;

    // --- arithmetic (computed anew from the line's inputs on every call)
    double taxPercent() const;
    double priceWithoutTax() const;
    double priceWithTax() const;
    double unitPrice() const;
    double amount() const;
    double taxBase() const;
    double fullTaxAmount() const;
    double taxAmount() const;
    double total() const;
    // The same figures as exact decimals (sums over many lines).
    LineArithmetic::Figures figures() const;
    // Sets the quantity that gives the wanted total at the current price;
    // nothing changes when the line's total or quantity is 0.
    void setTotal(double total);

    // --- discounts
    DocumentItemDiscountModel *discounts() const { return m_discounts; }
    void addDiscount(Discount *discount);
    bool acceptsDiscount(Discount *discount) const;
    void recomputeDiscounts();
    void setDiscount(double discount);
    void recalculate();

    // --- checks
    void validate() override;
    int missingFlags(ItemStock *stock) const;
    bool sameStock(const DocumentItem *other) const;

    // --- record
    bool isModified() const override;
    void setValue(const QString &column, const QVariant &value) override;
    void fromJson(const QJsonObject &object) override;
    QJsonObject toJson() const override;
    Record *fromSqlRecord(const QSqlRecord &row) override;
    void dbDetach() override;
    bool dbSave() override;
    // The save with every row it writes kept in the journal first, so that
    // a rolled-back transaction can be undone in memory; rows of discounts
    // taken off the line are deleted here and let go only once the caller
    // says the transaction is in (DocumentItemDiscountModel::releaseDeleted).
    bool dbSave(RecordJournal *journal);
    // Whether a save would write anything.
    bool needsSave() const;

    // --- the line model's bookkeeping: the model that holds the line hears
    // of each change once, until it has taken note of it.
    void setListener(DocumentItemModel *model);
    DocumentItemModel *listener() const;
    void noteTaken() { m_changeReported = false; }
    // The document id last written through setDocumentId, so that writing
    // the same id into many lines again can skip those that have it.
    int writtenDocumentId() const { return m_writtenDocumentId; }
    void forgetDocumentId() { m_writtenDocumentId = -1; }

private:
    void reportChange();
    void setTrimmed(const QString &column, const QString &text);
    QString text(const QString &column) const;
    void applyDiscountSum(const Decimal &sum);

    DocumentItemDiscountModel *m_discounts = nullptr;
    QPointer<DocumentItemModel> m_listener;
    bool m_changeReported = false;
    int m_writtenDocumentId = -1;

    // The figures of the last inputs: recomputed only when an input differs.
    struct Memo
    {
        double price = 0;
        double quantity = 0;
        double discountPercent = 0;
        double rate = 0;
        bool exempt = false;
        bool valid = false;
        LineArithmetic::Figures figures;
    };
    mutable Memo m_memo;
};

QDebug operator<<(QDebug debug, const DocumentItem *line);
