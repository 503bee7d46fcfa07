#pragma once

class OrderDocumentModel;

// What documents and their lines read of the point-of-sale core, which is
// built above them: the core registers itself here when it is constructed
// and unregisters when it goes. Without a core, stock is not required and
// the home store and company are 1.
class PosCoreInterface
{
public:
    virtual ~PosCoreInterface();

    // Whether a sale needs the goods on stock.
    virtual bool requireStock() const = 0;
    // The store of this installation.
    virtual int storeId() const = 0;
    // The company the installation works for.
    virtual int companyId() const = 0;
    // The till's open orders, which devices that take orders (the fuel
    // logger) add to; null where the core keeps none.
    virtual OrderDocumentModel *orders() const { return nullptr; }

    // Null before a core exists.
    static PosCoreInterface *instance();
    static void setInstance(PosCoreInterface *core);

    // The core's answers, or the defaults without one.
    static bool stockRequired();
    static int homeStoreId();
    static int homeCompanyId();
};
