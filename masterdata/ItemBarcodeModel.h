#pragma once

#include "CachedModel.h"
#include "ItemBarcode.h"

// Every extra barcode of the installation, with the look-up from a scanned
// text to its item through an index kept with the rows.
class ItemBarcodeModel : public CachedModel<ItemBarcode>
{
    Q_OBJECT

public:
    explicit ItemBarcodeModel(QObject *parent = nullptr);
    ~ItemBarcodeModel() override;

    static ItemBarcodeModel *instance();
    void load();
    void update(const QJsonArray &array, bool replace) override;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

public slots:
    // The item of the first row whose barcode is exactly the text; 0 when
    // none.
    int findItemId(const QString &barcode);
};
