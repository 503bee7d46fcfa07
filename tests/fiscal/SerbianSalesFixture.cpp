/*
 * Fills the base fixture's database with Serbian taxes, items, subjects, document types and
 * payment types, then has the cached models read again so that they see the new rows. The static
 * builders assemble documents, payments and relations from those rows by id, looking up payment
 * types in the shared model. A fixture therefore has to be constructed, and valid, before
 * document() is called.
 */
#include "SerbianSalesFixture.h"

#include "Document.h"
#include "DocumentGraph.h"
#include "DocumentGraphModel.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "PaymentTypeModel.h"
#include "Subject.h"
#include "SubjectModel.h"

namespace {

// Rows come after the rows they refer to: taxes before items, the identity type before subjects.
// Taxes 11 and 15 share group 1026 with 20 and 18 percent, so items 21 and 25 differ in rate under
// one group. Tests use these ids as plain numbers, so changing one here means changing them too.
const char *const serbianData = R"(
INSERT INTO tax (id, name, percent, tax_group) VALUES (11, 'PDV 20', 20, 1026);
INSERT INTO tax (id, name, percent, tax_group) VALUES (12, 'PDV 10', 10, 1045);
INSERT INTO tax (id, name, percent, tax_group) VALUES (13, 'Bez PDV', 0, 1043);
INSERT INTO tax (id, name, percent, tax_group) VALUES (14, 'Posebna', 5, 1060);
INSERT INTO tax (id, name, percent, tax_group) VALUES (15, 'PDV 18', 18, 1026);
INSERT INTO item (id, type_id, tax_id, code, name, price, measure, bar_code) VALUES (21, 2, 11, 'M21', 'Mleko', 100, 'l', '8600000000017');
INSERT INTO item (id, type_id, tax_id, code, name, price, measure) VALUES (22, 2, 12, 'H22', 'Hleb', 50, 'kom');
INSERT INTO item (id, type_id, tax_id, code, name, price, measure) VALUES (23, 2, 13, 'K23', 'Knjiga', 30, 'kom');
INSERT INTO item (id, type_id, tax_id, code, name, price, measure) VALUES (24, 2, 14, 'U24', 'Usluga', 10, 'h');
INSERT INTO item (id, type_id, tax_id, code, name, price, measure) VALUES (25, 2, 15, 'P25', 'Pogresna stopa', 10, 'kom');
INSERT INTO identity_type (id, code, name) VALUES (1, '10', 'PIB');
INSERT INTO subject (id, name, code, type_id, identity_type_id) VALUES (5, 'Kupac d.o.o.', '123456789', 2, 1);
INSERT INTO subject (id, name, code, type_id, identity_type_id) VALUES (6, 'Prodavac', '987654321', 4, 1);
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (9, 'DEPOZIT', 'deposit', NULL, 0, 0, 0, 0, 0, 9, 0, 1, 1);
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (13, 'AVANSNI RAČUN', 'invoice', NULL, 0, 0, 1, 0, 1, 13, 0, 3, 1);
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (16, 'RAČUN OBUKE', 'invoice', NULL, 0, 0, 1, 0, 1, 16, 0, 3, 1);
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (17, 'KOPIJA RAČUNA', 'invoice', NULL, 0, 0, 1, 0, 1, 17, 0, 3, 1);
INSERT INTO payment_type (id, name, fiscal_id, client, contact, installment) VALUES (5, 'Instant placanje', 7, 0, 0, 0);
INSERT INTO payment_type (id, name, fiscal_id, client, contact, installment) VALUES (6, 'Ostalo bezgotovinsko', 8, 0, 0, 0);
INSERT INTO payment_type (id, name, fiscal_id, client, contact, installment) VALUES (7, 'Avans', -1, 0, 0, 0)
)";

} // namespace

SerbianSalesFixture::SerbianSalesFixture()
    : DocumentFixture(DbFixture::Sqlite)
{
    // The base class is named because this class's own isValid() returns m_valid, which is still
    // false here. On return it stays false and the models are left as they are.
    if (!DocumentFixture::isValid())
        return;
    m_valid = exec(QString::fromUtf8(serbianData));
    // Models read before the rows above were added read them again.
    LinesFixture::resetModels();
    DocumentFixture::resetModels();
    // Users reach the document through the subject cache, under
    // -(10 × id) - 2, as the server lists them.
    auto *cashier = new Subject;
    // User 7, the one document() sets: -(10 × 7) - 2 = -72.
    cashier->setId(-72);
    cashier->setName(QStringLiteral("Marko"));
    // Added after the models were reset. The row is not in the database, so reading the model
    // again would not bring it back.
    SubjectModel::instance()->addRow(cashier);
}

Document *SerbianSalesFixture::document(int typeId, const QList<Line> &lines, const QList<Pay> &payments)
{
    auto *document = new Document;
    document->setTypeId(typeId);
    document->setStatus(QStringLiteral("ok"));
    document->setUserId(7);
    document->setSupplierId(1);
    // The price is the line's own and need not match the item's row: item 21 is listed at 100 but
    // can be sold at 2.5.
    for (const Line &line : lines)
        document->documentItemModel()->addRow(LinesFixture::line(line.item, line.quantity, line.price));
    for (const Pay &pay : payments) {
        auto *payment = new DocumentPayment;
        // Types 5 to 7 come from the rows added above, the others from the base data.
        payment->setPaymentType(PaymentTypeModel::instance()->type(pay.type));
        payment->setPrice(pay.amount);
        // Received equals the price, so a payment of 200 leaves no change to give back.
        payment->setReceived(pay.amount);
        document->documentPaymentModel()->addRow(payment);
    }
    return document;
}

void SerbianSalesFixture::relate(Document *document, const QString &layer, const QString &name, qint64 version)
{
    // Every call adds another row, so a document can carry several relations.
    auto *relation = new DocumentGraph;
    relation->setLayer(layer);
    relation->setValue(QStringLiteral("name"), name);
    relation->setValue(QStringLiteral("version"), version);
    relation->setWeight(0);
    document->documentGraphModel()->addRow(relation);
}
