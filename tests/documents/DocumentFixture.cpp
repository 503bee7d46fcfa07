/*
 * Sets up a database with document types, payment types, subjects and an open shift on top of the
 * items, taxes and users of LinesFixture, and builds a ready sale from them. The constructor
 * clears old models, lets the base class fill its part, inserts the rows here and then loads the
 * shift; a failure at any step leaves the fixture invalid. The models are process-wide, so they
 * are cleared again at the end. The factory outlives each fixture and gives new documents their
 * starting values.
 */
#include "DocumentFixture.h"

#include "ActiveMask.h"
#include "Document.h"
#include "DocumentItemModel.h"
#include "DocumentOptionModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "DocumentTypeModel.h"
#include "FiscalClosureModel.h"
#include "PaymentTypeModel.h"
#include "PaymentsFixture.h"
#include "Shift.h"

#include <QDateTime>

namespace {

// Ids are written out because tests and sale() refer to them. The shift belongs to user 7, whom
// LinesFixture inserts, so this text can run only after the base class has done its part.
const char *const documentData = R"(
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (1, 'Račun', 'invoice', 'Hvala', 0, 0, 1, -1, 1, 1, 0, 1, 1);
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (2, 'Avans', 'invoice', NULL, 0, 0, 1, 0, 1, 1, 0, 1, 1);
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (4, 'Ponuda', 'estimate', NULL, 0, 0, 1, 0, 0, 2, 0, 0, 0);
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (5, 'Nalog', 'order', NULL, 1, 4, 1, 0, 1, 3, 0, 0, 0);
INSERT INTO document_type (id, name, type, note, customer, contact, item, stock, payment, code, report, fiscal, sync) VALUES (11, 'Narudžba', 'order', NULL, 0, 0, 1, 0, 0, 0, 0, 0, 0);
INSERT INTO payment_type (id, name, fiscal_id, client, contact, installment) VALUES (1, 'Gotovina', 0, 0, 0, 0);
INSERT INTO payment_type (id, name, fiscal_id, client, contact, installment) VALUES (2, 'Kartica', 2, 0, 0, 0);
INSERT INTO payment_type (id, name, fiscal_id, client, contact, installment) VALUES (3, 'Virman', 4, 1, 0, 1);
INSERT INTO payment_type (id, name, fiscal_id, client, contact, installment) VALUES (4, 'Cek', 3, 0, 1, 0);
INSERT INTO subject (id, name, code, type_id) VALUES (1, 'Prodavnica', 'P01', 1);
INSERT INTO subject (id, name, code, type_id) VALUES (2, 'Kupac', 'K02', 2);
INSERT INTO subject (id, name, code, type_id) VALUES (3, 'Firma', 'F03', 4);
INSERT INTO shift (id, user_id, active_user_id, start) VALUES (1, 7, 7, '2026-03-01 08:00:00');
INSERT INTO fiscal_closure (id, started_at, total) VALUES (1, '2026-03-01 08:00:00', 0);
INSERT INTO delivery_type (id, name) VALUES (1, 'Kurir');
INSERT INTO country (id, name, iso_alpha_2, iso_alpha_3) VALUES (1, 'Crna Gora', 'ME', 'MNE');
INSERT INTO city (id, country_id, name) VALUES (1, 1, 'Podgorica');
INSERT INTO document_option (id, document_type_id, name, version) VALUES (1, 1, 'Reklamacija', 3)
)";

} // namespace

void TestDocumentFactory::initDocument(Document *document)
{
    ++initialised;
    // Without a default type the document keeps the type it has; the other values are set all the
    // same.
    if (DocumentType *type = DocumentTypeModel::instance()->defaultType())
        document->setTypeId(type->id());
    document->setIssueDate(QDateTime::currentDateTime());
    document->setStatus(QStringLiteral("open"));
    document->setValue(QStringLiteral("active"), ActiveMask::number());
}

TestDocumentFactory *DocumentFixture::factory()
{
    // Made on the first call and kept until the process ends, so its count of initialised
    // documents runs on from one fixture to the next; compare it with an earlier reading.
    static TestDocumentFactory *made = new TestDocumentFactory;
    return made;
}

DocumentFixture::DocumentFixture(DbFixture::Engine engine)
    : LinesFixture((resetModels(), engine))
{
    factory();
    if (!LinesFixture::isValid())
        return;
    m_valid = exec(QString::fromUtf8(documentData));
    if (m_valid) {
        // The shift is read from the row just inserted; any id other than 1 means that the data
        // did not arrive as expected.
        Shift::instance()->loadLast();
        m_valid = Shift::instance()->id() == 1;
    }
}

DocumentFixture::~DocumentFixture()
{
    // This runs before the base destructor, which clears the item models and then lets go of the
    // database.
    resetModels();
}

QStringList DocumentFixture::cli(const QString &sql) const
{
    // The cast is needed because master() is not const.
    return const_cast<DocumentFixture *>(this)->master().cli(sql);
}

void DocumentFixture::resetModels()
{
    // The models of items, taxes and discounts are not cleared here; the constructor and
    // destructor of LinesFixture do that.
    PaymentsFixture::resetModels();
    delete DocumentOptionModel::existing();
}

// The lines come to 2 × 2.50 + 1 × 12.10 = 17.10, which the cash payment covers exactly; 20
// received leaves 2.90 to give back. Prices and the payment type come from the models, so a valid
// fixture must exist.
Document *DocumentFixture::sale()
{
    auto *document = new Document;
    document->setSupplierId(1);
    document->documentItemModel()->merge(LinesFixture::line(2, 2));
    document->documentItemModel()->merge(LinesFixture::line(1, 1));
    auto *cash = new DocumentPayment;
    cash->setPaymentType(PaymentTypeModel::instance()->type(1));
    cash->setPrice(17.10);
    cash->setReceived(20);
    document->documentPaymentModel()->addRow(cash);
    return document;
}
