#pragma once

#include "ItemStock.h"
#include "SyncTableTemplate.h"

#include <QHash>
#include <QJsonArray>
#include <QList>

// A table model of stock rows. Three kinds are in use: the process-wide
// model of every row (instance()), which the point-of-sale core and the
// document lines ask for the rows of one item; the core's remote-stock
// model, which shows what the central server reports for one item
// (setStockList, with the request's loading/success/error signals); and
// the variant dialog's model of one item's rows (load with an exclusion
// mask).
class ItemStockModel : public SyncTableTemplate<ItemStock>
{
    Q_OBJECT
    Q_PROPERTY(double stockValue READ stockValue NOTIFY valueChanged)
    Q_PROPERTY(int stockId READ stockId WRITE setStockId NOTIFY stockIdChanged)
    Q_PROPERTY(int itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)

public:
    enum Column { Id, ItemName, Store, Location, Batch, Color, Size, Produced, Dot, Price, Quantity, ColumnCount };

    explicit ItemStockModel(QObject *parent = nullptr);
    ~ItemStockModel() override;

    // The process-wide model, loaded with the whole table on first use.
    static ItemStockModel *instance();
    // The process-wide model when it exists, without creating it.
    static ItemStockModel *existing();

    // A child model (parent: this one) of the indexed rows of one item that
    // are not withheld; the caller deletes it when done.
    ItemStockModel *forItem(int itemId);
    // The indexed rows of one item, withheld ones included, in index order.
    QList<ItemStock *> indexedRows(int itemId) const { return m_byItem.value(itemId); }

    // --- the row a sale moves when its line names none
    // The store of such a row: this model's when it holds one store, else
    // the home store given.
    int saleStoreId(int homeStoreId) const { return m_stockId != 0 ? m_stockId : homeStoreId; }
    // The item's row in that store that holds the variant, as the till makes
    // one: at no location, without flags. Of several such rows (a till that
    // once made one per sale) the first indexed, so every sale takes the
    // same one. Null when there is none.
    ItemStock *rowOfVariant(int itemId, int storeId, const ItemStock &variant) const;
    // A row made for a sale joins the rows and the by-item index, so that
    // the item's next look-up finds it.
    void addIndexedRow(ItemStock *row);
    // A row found gone from the table leaves the by-item index (it stays
    // listed until the next load), so that a sale no longer picks it.
    void unindexRow(ItemStock *row);

    // Quantity times the row's own price over all rows; no item prices, no
    // reserve.
    double stockValue() const;
    int stockId() const { return m_stockId; }
    int itemId() const { return m_itemId; }

    // Rows with a type_flag bit in this mask are left out by load().
    ItemStock::Options exclude;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text of the production column: the short date and, in
    // parentheses, week and year like a tyre DOT code.
    static QString productionText(const QDateTime &produced);

signals:
    void valueChanged(double stockValue);
    void loading();
    void success();
    void error();
    void stockIdChanged(int stockId);
    void itemIdChanged(int itemId);

public slots:
    void setStockList(QList<ItemStock *> lst);
    void setItemId(int itemId);
    void setStockId(int stockId);
    void load(int stockId);
    void loadRemote(int itemId);
    void update(const QJsonArray &array, bool replace) override;
    void emitLoading();
    void emitSuccess();
    void emitError();

private:
    // One model reset onto the given rows (in key order): the new rows are
    // held, the old ones let go unless they stay.
    void resetRows(const QMap<int, Record *> &index);
    void storeStockId(int stockId);
    void storeItemId(int itemId);

    QHash<int, QList<ItemStock *>> m_byItem;
    int m_stockId = 0;
    int m_itemId = 0;
};
