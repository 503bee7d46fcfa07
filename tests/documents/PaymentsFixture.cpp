/*
 * Gives tests a new database without the document type, payment type, terminal and closure models
 * of an earlier test, and adds documents and the links between them by plain SQL. Models are
 * cleared before the base class is built and again before it is destroyed. Call addDocuments()
 * before linkDocuments() where the schema has no document_graph table.
 */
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
    // Deleting a null pointer does nothing, so a model that was never made needs no check.
    // DocumentFixture calls this too, without deriving from this class.
    delete DocumentTypeModel::existing();
    delete PaymentTypeModel::existing();
    delete PaymentTerminalModel::existing();
    delete FiscalClosureModel::existing();
}

bool PaymentsFixture::addDocuments(const QList<int> &ids)
{
    // The two engines spell a self-numbering key differently; the rest of both table definitions
    // is shared.
    const QString key = isSqlite() ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                                   : QStringLiteral("BIGINT PRIMARY KEY AUTO_INCREMENT");
    if (!exec("CREATE TABLE IF NOT EXISTS document (id " + key + ", issue_date DATETIME NOT NULL, status VARCHAR(20));"
              "CREATE TABLE IF NOT EXISTS document_graph (id " + key + ", parent_id BIGINT NOT NULL, child_id BIGINT, "
              "layer VARCHAR(255) NOT NULL, name VARCHAR(255) NOT NULL, weight FLOAT NOT NULL, version INT NOT NULL)"))
        return false;
    for (int id : ids) {
        if (!exec(QStringLiteral("INSERT INTO document (id, issue_date, status) VALUES (%1, '2026-01-15 10:00:00', 'ok')")
                      .arg(id)))
            return false;
    }
    return true;
}

bool PaymentsFixture::linkDocuments(int parentId, int childId, const QString &layer)
{
    return exec(QStringLiteral("INSERT INTO document_graph (parent_id, child_id, layer, name, weight, version) "
                               "VALUES (%1, %2, '%3', '', 0, 0)")
                    .arg(parentId)
                    .arg(childId)
                    .arg(layer));
}
