#include "PaymentsFixture.h"

#include "DocumentTypeModel.h"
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
}

bool PaymentsFixture::ensureDocumentTables()
{
    return exec("CREATE TABLE IF NOT EXISTS document (id INTEGER PRIMARY KEY, status VARCHAR(10));"
                "CREATE TABLE IF NOT EXISTS document_graph (id INTEGER PRIMARY KEY, parent_id INT, child_id INT, "
                "layer VARCHAR(45), name VARCHAR(255), version INT)");
}

bool PaymentsFixture::addDocuments(int first, int last)
{
    QStringList values;
    for (int id = first; id <= last; ++id)
        values << QStringLiteral("(%1, 'ok', '2026-01-05 10:00:00')").arg(id);
    return exec(QStringLiteral("INSERT INTO document (id, status, issue_date) VALUES ") + values.join(", "));
}
