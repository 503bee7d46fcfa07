/*
 * Registers itself as the current stock core on construction, owns its model, and records each
 * barcode saved or the save's error.
 */
#include "FakeStockCore.h"

#include "ItemBarcode.h"

FakeStockCore::FakeStockCore()
    : m_model(new ItemStockModel)
{
    setCurrent(this);
}

FakeStockCore::~FakeStockCore()
{
    delete m_model;
}

bool FakeStockCore::insertItemBarcode(ItemBarcode *barcode)
{
    if (!barcode->dbSave()) {
        m_lastError = barcode->lastError();
        return false;
    }
    stored.append(barcode->id());
    return true;
}
