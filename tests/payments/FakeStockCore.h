#pragma once

#include "ItemStockModel.h"
#include "PosStockInterface.h"

#include <QList>

// A point-of-sale core as far as the stock windows see it: its own
// remote-stock model, a count of fetch requests, and the plain core's
// barcode store (saved locally; the answer is whether the save worked).
class FakeStockCore : public PosStockInterface
{
public:
    FakeStockCore();
    ~FakeStockCore() override;

    ItemStockModel *remoteStockModel() const override { return m_model; }
    void refreshStock() override { ++refreshes; }
    bool insertItemBarcode(ItemBarcode *barcode) override;
    QString lastError() const override { return m_lastError; }

    int refreshes = 0;
    // Ids of the barcode rows stored so far.
    QList<int> stored;

private:
    ItemStockModel *m_model;
    QString m_lastError;
};
