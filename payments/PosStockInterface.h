#pragma once

#include <QString>

class ItemBarcode;
class ItemStockModel;

// What the stock windows need of the point-of-sale core, which is built
// above them: the core implements this interface and registers itself as
// the current one when it is created.
class PosStockInterface
{
public:
    virtual ~PosStockInterface();

    // The core's model of one item's stock in every store, as the central
    // server reports it; present from the core's construction on.
    virtual ItemStockModel *remoteStockModel() const = 0;
    // Fetches the stock of the remote-stock model's item (a slot of the
    // core; the fetch reports through the model's loading/success/error).
    virtual void refreshStock() = 0;
    // Stores a new extra barcode (locally or on the central server) and
    // answers whether that worked; the caller keeps the record.
    virtual bool insertItemBarcode(ItemBarcode *barcode) = 0;
    // Why the last operation failed, for the user who asked for it.
    virtual QString lastError() const = 0;

    // The process-wide core; null until one registered itself.
    static PosStockInterface *current();
    static void setCurrent(PosStockInterface *core);
};
