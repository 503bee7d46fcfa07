#pragma once

#include "Decimal.h"

#include <QHash>
#include <QSharedPointer>
#include <QSqlRecord>
#include <QString>

class Discount;
class DocumentItemDiscount;
class DocumentItemDiscountModel;
class Item;
class Tax;

// One sales line outside the document model, passed around by value:
// item pickers, fiscal receipts and received sales build it. It reckons
// in cents, carries the tax rate as a whole percent and holds discounts as
// negative amounts (a reduction of 3.00 is −3).
//
// Copies share one discount list; the last copy to go releases it.
class ReceiptItem
{
public:
    ReceiptItem();
    ReceiptItem(const ReceiptItem &other) = default;
    ReceiptItem &operator=(const ReceiptItem &other) = default;
    ~ReceiptItem();

    // Back to an empty line of quantity 1; the document line id, remote id,
    // tax, item, tax id and database row stay.
    void clear();

    // --- the line
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    double price() const { return m_price; }
    double quantity() const { return m_quantity; }
    void setPrice(double price);
    void setQuantity(double quantity);
    void setTax(int taxId);
    void setItemId(int itemId);
    // Fills the line from a row of table "item", which may also carry
    // "discount" and "quantity" columns, and looks up the item's stock in
    // the home store.
    void setRecord(const QSqlRecord &record);

    quint32 documentItemId() const { return m_documentItemId; }
    void setDocumentItemId(quint32 id) { m_documentItemId = id; }
    quint32 itemId() const { return m_itemId; }
    double remoteId() const { return m_remoteId; }
    double discountPercent() const { return m_discountPercent; }
    void setDiscountPercent(double percent) { m_discountPercent = percent; }
    double discountAmount() const { return m_discountAmount; }
    // A fixed adjustment taken as it is (a reduction is negative), as a
    // stored line carries it.
    void setDiscountAmount(double amount) { m_discountAmount = amount; }
    double stock() const { return m_stock; }
    Tax *tax() const { return m_tax; }
    Item *item() const { return m_item; }
    quint8 taxId() const { return m_taxId; }
    qint8 taxGroup() const { return m_taxGroup; }
    quint8 taxPercent() const { return m_taxPercent; }
    QString code() const { return m_code; }
    void setCode(const QString &code) { m_code = code; }
    QString fiscalName() const { return m_fiscalName; }
    // Fields the item pickers fill from a row they read themselves.
    void setFiscalName(const QString &name) { m_fiscalName = name; }
    QString measure() const { return m_measure; }
    void setMeasure(const QString &measure) { m_measure = measure; }
    void setItemNumber(quint32 itemId) { m_itemId = itemId; }
    QSqlRecord record() const { return m_record; }

    // --- discounts
    // Created on first use; shared with copies made afterwards.
    DocumentItemDiscountModel *discountModel();
    bool hasDiscountModel() const { return !m_discounts.isNull(); }
    // Adds a discount row (a mode 0 discount replaces the others); a null
    // discount removes them all.
    void addDiscount(Discount *discount);
    void recomputeDiscounts();

    // --- computed values
    double discount() const;
    double amount() const;
    double total() const;
    double taxBase() const;
    double taxAmount() const;
    double basePrice() const;

private:
    // The shared list with the fixed amount each amount row was made from:
    // the row's own amount is overwritten with the negated reduction.
    struct Discounts
    {
        Discounts();
        ~Discounts();
        DocumentItemDiscountModel *model;
        QHash<const DocumentItemDiscount *, Decimal> fixedAmounts;
    };

    Decimal exactDiscount() const;
    Decimal exactTotal() const;
    void removeDiscounts();
    void readStock();

    QSqlRecord m_record;
    quint32 m_documentItemId = 0;
    quint32 m_itemId = 0;
    double m_remoteId = 0;
    double m_price = 0;
    double m_quantity = 1;
    double m_discountPercent = 0;
    double m_discountAmount = 0;
    double m_stock = 0;
    Tax *m_tax = nullptr;
    Item *m_item = nullptr;
    quint8 m_taxId = 0;
    qint8 m_taxGroup = 0;
    quint8 m_taxPercent = 0;
    QString m_code;
    QString m_name;
    QString m_fiscalName;
    QString m_measure;
    QSharedPointer<Discounts> m_discounts;
};
