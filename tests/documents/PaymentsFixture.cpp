#include "PaymentsFixture.h"

#include "DocumentTypeModel.h"
#include "FiscalClosureModel.h"
#include "PaymentTerminalModel.h"
#include "PaymentTypeModel.h"

PaymentsFixture::PaymentsFixture(DbFixture::Engine engine)
    : MasterFixture((resetModels(), engine))
{
}

PaymentsFixture::~PaymentsFixture()
{
    resetModels();
}

void PaymentsFixture::resetModels()
{
    delete DocumentTypeModel::existing();
    delete PaymentTypeModel::existing();
    delete PaymentTerminalModel::existing();
    delete FiscalClosureModel::existing();
}

bool PaymentsFixture::ensureDocumentTables()
{
    return exec("CREATE TABLE IF NOT EXISTS document (id INTEGER PRIMARY KEY, status VARCHAR(10));"
                "CREATE TABLE IF NOT EXISTS document_graph (id INTEGER PRIMARY KEY, parent_id INT, child_id INT, "
                "layer VARCHAR(45), name VARCHAR(255), version INT)");
}
