// The document record: its columns and their NULL rules, type changes,
// look-ups with their "not found" texts, derived values, clearing and what
// the document holds.
#include "Address.h"
#include "Contact.h"
#include "Document.h"
#include "DocumentFixture.h"
#include "DocumentGraph.h"
#include "DocumentGraphModel.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "DocumentTypeModel.h"
#include "Fiscal.h"
#include "Installment.h"
#include "InstallmentModel.h"
#include "LogCapture.h"
#include "PaymentTypeModel.h"
#include "Subject.h"
#include "SubjectModel.h"

#include <QPointer>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

namespace {
// Makes an unsaved payment whose received amount equals its price. The type is looked up in the
// shared PaymentTypeModel, so the callers set up their fixture first.
DocumentPayment *payment(int type, double price)
{
    auto *p = new DocumentPayment;
    p->setPaymentType(PaymentTypeModel::instance()->type(type));
    p->setPrice(price);
    p->setReceived(price);
    return p;
}

// Makes an unsaved installment by writing the columns directly. All of them share one due date, so
// within these tests they differ by amount alone.
Installment *installment(double amount)
{
    auto *row = new Installment;
    row->setValue("amount", amount);
    row->setValue("due_date", QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
    return row;
}
} // namespace

// The fixture is the first local of each test, and locals are destroyed in reverse order, so a
// document on the stack is gone before its database closes. Documents from sale() are on the heap
// and each test deletes its own. Only clearDeletesStoredRows() runs once per engine row; the
// others use SQLite.
class TestDocument : public QObject
{
    Q_OBJECT

private slots:
    void constructionUsesTheFactory()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // The factory is shared and keeps counting, so the test compares with the count before the
        // constructor and not with a fixed number.
        const int before = DocumentFixture::factory()->initialised;
        Document document;
        QCOMPARE(DocumentFixture::factory()->initialised, before + 1);
        QCOMPARE(document.typeId(), 1);
        QCOMPARE(document.type(), QStringLiteral("invoice"));
        QCOMPARE(document.status(), QStringLiteral("open"));
        // clear() left an empty description (a text), no code and no note.
        QVERIFY(document.value("note").isNull());
        QVERIFY(document.value("description").toString().isEmpty());
        QVERIFY(!document.value("description").isNull());
        QVERIFY(document.value("code").isNull());

        // A factory as parent is the one asked.
        TestDocumentFactory own;
        // The factory must be declared before the document: the child is destroyed first and
        // leaves its parent. The other way round the parent would delete an object that lives on
        // the stack.
        Document child(&own);
        QCOMPARE(own.initialised, 1);
    }

    void columnsAndNullRules()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Document d;
        // The customer gets a real id first, so that the 0 in the loop below has something to
        // erase.
        d.setCustomerId(2);
        QCOMPARE(d.customerId(), 2);
        // The nine setters have the same signature, so one list of member pointers can run them
        // all with 0.
        for (auto setter : {&Document::setCustomerId, &Document::setSupplierId, &Document::setUserId,
                            &Document::setRemoteId, &Document::setLocationId, &Document::setDocumentOptionId,
                            &Document::setDeliveryTypeId, &Document::setGuarantorId, &Document::setCompanyId})
            (d.*setter)(0);
        d.setNumber(0);
        // A missing column also reads as a null value. Asking contains() as well proves that 0 was
        // written as NULL and that the column was not just left out.
        for (const char *column : {"customer_id", "supplier_id", "user_id", "remote_id", "location_id",
                                   "document_option_id", "delivery_type_id", "guarantor_id", "company_id", "number"})
            QVERIFY2(d.contains(column) && d.value(column).isNull(), column);

        // The empty text is kept for the description, while the same empty text becomes NULL in
        // note and code.
        d.setDescription("");
        QVERIFY(!d.value("description").isNull());
        d.setNote("");
        d.setCode("");
        QVERIFY(d.value("note").isNull());
        QVERIFY(d.value("code").isNull());

        // The milliseconds are cut off and not rounded: 12:00:00.750 reads back as 12:00:00 and
        // not as 12:00:01.
        d.setIssueDate(QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0, 750)));
        QCOMPARE(d.issueDate(), QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0)));
        d.setDeliveryDate(QDate());
        QVERIFY(d.value("delivery_date").isNull());
    }

    void typeChanges()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Document d;
        // The note is the witness in this test: a change to a type without note erases it, so a
        // note that is still there shows that no such change took place.
        d.setNote("Napomena");
        d.setTypeId(1); // the current type: nothing happens
        QCOMPARE(d.note(), QStringLiteral("Napomena"));

        LogCapture log;
        // An unknown type is refused as a whole: the error is logged, and both the type and the
        // note stay as they were.
        d.setTypeId(99);
        QVERIFY(log.contains(QtCriticalMsg, "Vrsta dokumenta nije promijenjena u"));
        QCOMPARE(d.typeId(), 1);
        QCOMPARE(d.note(), QStringLiteral("Napomena"));

        // A type without note erases the note typed before.
        d.setTypeId(4);
        QCOMPARE(d.type(), QStringLiteral("estimate"));
        QVERIFY(d.value("note").isNull());

        // An unknown stored type reads as the first type.
        d.setValue("type_id", 77);
        // setValue() wrote 77 into the column without the check that setTypeId() makes, so
        // documentType() meets an id it cannot find and falls back to type 1.
        QCOMPARE(d.documentType()->id(), 1);
    }

    void lookUps()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Document d;
        // No option at all gives an empty text. An option id that cannot be found gives a text
        // with that id in it, as 5 does below.
        QCOMPARE(d.documentOption(), QString());
        d.setDocumentOptionId(1);
        QCOMPARE(d.documentOption(), QStringLiteral("Reklamacija"));
        d.setDocumentOptionId(5);
        QCOMPARE(d.documentOption(), QStringLiteral("NIJE PRONAĐEN RAZLOG POVRATA 5"));
        // The column is written directly because only the text is wanted here. setTaxExemptId()
        // would also pass the exemption on to the lines.
        d.setValue("tax_exempt_id", 1);
        QCOMPARE(d.taxExempt(), QStringLiteral("PDV-O Oslobodjeno"));
        d.setValue("tax_exempt_id", 6);
        QCOMPARE(d.taxExempt(), QStringLiteral("NIJE PRONAĐEN OSLOB. PDV 6"));

        d.setCustomerId(2);
        QCOMPARE(d.customerName(), QStringLiteral("Kupac"));
        // An unknown customer gives a null pointer and an empty name, unlike the option and the
        // exemption above, which answer with a "not found" text.
        d.setCustomerId(9);
        QVERIFY(!d.customer());
        QCOMPARE(d.customerName(), QString());
        d.setLocationId(1);
        QCOMPARE(d.locationCode(), QStringLiteral("P01"));

        // Users are cached among the subjects under -(10 × id) - 2.
        d.setUserId(5);
        // A user who is not in the cache is shown as a question mark and the id.
        QCOMPARE(d.userName(), QStringLiteral("? 5"));
        auto *user = new Subject;
        // For user 5 the key is -(10 × 5) - 2, which is -52.
        user->setId(-52);
        user->setName("Blagajnik");
        // The name is looked up at each call, so the cached user is found without setting the user
        // id again.
        SubjectModel::instance()->addRow(user);
        QCOMPARE(d.userName(), QStringLiteral("Blagajnik"));

        d.setDeliveryTypeId(1);
        QVERIFY(d.deliveryType());
        d.setDeliveryTypeId(3);
        QVERIFY(!d.deliveryType());
    }

    void derivedValues()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Document d;
        DocumentItemModel *lines = d.documentItemModel();
        // The line is worth 10.004 and the payment 10.00. Compared without rounding, 0.004 would
        // stay open on a document that is paid.
        lines->merge(LinesFixture::line(2, 1, 10.004));
        d.documentPaymentModel()->addRow(payment(1, 10.00));
        // Both round to 10.00.
        QCOMPARE(d.unpaid(), 0.0);
        QCOMPARE(d.totalCash(), 10.0);
        // A price changed in a payment row that is already in the model counts at once: 10.00 -
        // 9.99 leaves 0.01.
        d.documentPaymentModel()->at(0)->setPrice(9.99);
        QCOMPARE(d.unpaid(), 0.01);
        // A type that takes no payments owes nothing.
        d.setTypeId(4);
        QCOMPARE(d.unpaid(), 0.0);

        QVERIFY(!d.validationWanted());
        // One payment of type 3 beside the payment of type 1 is enough to want validation, and the
        // letter becomes V although the other payment came first.
        d.documentPaymentModel()->addRow(payment(3, 1));
        QVERIFY(d.validationWanted());
        QCOMPARE(d.paymentKindLetter(), QStringLiteral("V"));
        // The changed first payment and the new one add up: 9.99 + 1 is 10.99.
        QCOMPARE(d.paymentAcceptedTotal(), 10.99);

        auto *first = lines->at(0);
        first->setDescription("Hljeb");
        QCOMPARE(d.anyDescription(), QStringLiteral("Hljeb"));
        // With three different items in the lines, the text names the first and counts the other
        // two. A description of the document itself goes before any text from the lines, as the
        // next check shows.
        lines->merge(LinesFixture::line(1, 1));
        lines->merge(LinesFixture::line(3, 1));
        QCOMPARE(d.anyDescription(), QStringLiteral("Hljeb (+2 artikala)"));
        d.setDescription("Opis");
        QCOMPARE(d.anyDescription(), QStringLiteral("Opis"));

        // Only equal amounts that follow each other are counted together. The last 100 comes after
        // the 50 and so gets a line of its own and is not added to the first two.
        for (double amount : {100.0, 100.0, 50.0, 100.0})
            d.installmentModel()->addRow(installment(amount));
        QCOMPARE(d.installmentPlanText(), QStringLiteral("Odloženo plaćanje:\r\n2 rata u iznosu od 100.00\r\n"
                                                         "1 rata u iznosu od 50.00\r\n1 rata u iznosu od 100.00"));
        QVERIFY(d.hasRecords());

        auto *contact = new Contact;
        contact->setName("Petar");
        contact->setValue("phone", "067");
        contact->setValue("approval_number", "A1");
        d.setContact(contact);
        QCOMPARE(d.contactDescription(), QStringLiteral("Petar\r\nTelefon: 067\r\nID: A1"));

        QVERIFY(!d.isReadOnly());
        // The status is compared with upper and lower case kept apart: "OK" leaves the document
        // open to changes, "ok" makes it read-only.
        d.setStatus("OK");
        QVERIFY(!d.isReadOnly());
        d.setStatus("ok");
        QVERIFY(d.isReadOnly());
    }

    void taxExemptionReachesTheLines()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Document d;
        // The line is added before the exemption is set, so the exemption has to reach a line that
        // already exists.
        d.documentItemModel()->merge(LinesFixture::line(1, 1));
        const double taxed = d.total();
        d.setTaxExemptId(1);
        QCOMPARE(d.documentItemModel()->at(0)->taxExemptId(), 1);
        // The total drops because the tax leaves the price of the line, and no tax remains in the
        // sum.
        QVERIFY(d.total() < taxed);
        QCOMPARE(d.taxTotal(), 0.0);
    }

    void clearDeletesStoredRows_data() { DbFixture::addEngineRows(); }
    void clearDeletesStoredRows()
    {
        DOCUMENT_FIXTURE(db);
        Document *sale = DocumentFixture::sale();
        // The sale comes with two lines and a payment. A relation, an installment, an address and
        // a contact are added here, so that each kind of row the document holds is stored before
        // clear().
        auto *relation = new DocumentGraph;
        relation->setLayer("comment");
        relation->setName("Hvala");
        relation->setVersion(1);
        relation->setWeight(0);
        sale->documentGraphModel()->addRow(relation);
        sale->installmentModel()->addRow(installment(17.10));
        auto *address = new Address;
        address->setValue("address", "Ulica 1");
        address->setValue("name", "Petar");
        address->setValue("city_id", 1);
        address->setValue("country_id", 1);
        sale->setDeliveryAddress(address);
        auto *contact = new Contact;
        contact->setName("Petar");
        sale->setContact(contact);
        QVERIFY(sale->dbSave());
        // The id is noted before clear(), so that the counts below ask for the rows of the same
        // stored document whatever clear() does to the record.
        const int id = sale->id();
        QCOMPARE(db.cli(QString("SELECT COUNT(*) FROM document_item WHERE document_id = %1").arg(id)),
                 QStringList{"2"});

        // Cleared in memory at once; the rows go with the save that follows
        // (as the sales screen saves after "Poništi"), in its transaction.
        sale->clear();
        QCOMPARE(sale->documentItemModel()->rowCount(), 0);
        // The lines are gone from the model while the table still holds both. Until the next save
        // clear() has deleted nothing in the database.
        QCOMPARE(db.cli(QString("SELECT COUNT(*) FROM document_item WHERE document_id = %1").arg(id)),
                 QStringList{"2"});
        QVERIFY2(sale->dbSave(), qPrintable(sale->lastError()));
        for (const char *table : {"document_item", "payment", "installment"})
            QCOMPARE(db.cli(QString("SELECT COUNT(*) FROM %1 WHERE document_id = %2").arg(table).arg(id)),
                     QStringList{"0"});
        // These three tables are counted as a whole, without asking for the document: a row left
        // over from any of the saves above would show.
        QCOMPARE(db.cli("SELECT COUNT(*) FROM document_graph"), QStringList{"0"});
        QCOMPARE(db.cli("SELECT COUNT(*) FROM contact"), QStringList{"0"});
        QCOMPARE(db.cli("SELECT COUNT(*) FROM address"), QStringList{"0"});
        QVERIFY(!sale->contact());
        QVERIFY(!sale->deliveryAddress());
        QCOMPARE(sale->documentItemModel()->rowCount(), 0);
        delete sale;
    }

    void heldAddressOutlivesTheDocument()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // The form stands for a second holder of the address, beside the document.
        QObject form;
        auto *address = new Address;
        address->addObserver(&form);
        {
            Document d;
            d.setDeliveryAddress(address);
        }
        // The document's own hold ended with its scope and the one of the form is left. Had the
        // document deleted the address, this read would touch freed memory.
        QCOMPARE(address->observerCount(), 1);
        // Letting go of the last hold does not delete the address here, so the test deletes it
        // itself.
        address->removeObserver(&form);
        delete address;
    }

    void fiscalIdStampsThePeriod()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Document d;
        // The fiscal record is made to look stored, with an id and the state InStep. Otherwise the
        // return to id 0 and New at the end would prove nothing.
        d.fiscal()->setId(4);
        d.fiscal()->setSignature("SIG");
        d.fiscal()->setState(Record::InStep);
        d.setFiscalId(15);
        QCOMPARE(d.fiscalId(), 15);
        // Nobody set the closure id here: setting the fiscal id filled it in.
        QCOMPARE(d.fiscalClosureId(), 1);
        // An id of 0 does more than empty the column: it also turns the fiscal record back into a
        // new one.
        d.setFiscalId(0);
        QVERIFY(d.value("fiscal_id").isNull());
        QCOMPARE(d.fiscal()->id(), 0);
        QCOMPARE(d.fiscal()->state(), int(Record::New));
    }

    void modifiedByRowsAndLines()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Document *sale = DocumentFixture::sale();
        QVERIFY(sale->dbSave());
        QVERIFY(!sale->isModified());
        // Only a payment row changes and no column of the document. isModified() therefore has to
        // ask the rows it holds as well.
        sale->documentPaymentModel()->at(0)->setReceived(50);
        QVERIFY(sale->isModified());
        delete sale;
    }

    void cardGivesCustomerAndContact()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // A plain Record is enough as a card, since the document reads its columns by name.
        Record card;
        card.setValue("subject_id", 2);
        card.setValue("name", "Marko Markovic");
        card.setValue("code", "04A1B2");
        Document d;
        d.loadFromCard(&card);
        QCOMPARE(d.customerId(), 2);
        QVERIFY(d.contact());
        // The contact is stored as part of loading the card, so it has an id and a row although
        // the document was never saved. The code of the card ends up as its approval number.
        QVERIFY(d.contact()->id() != 0);
        QCOMPARE(d.contactId(), d.contact()->id());
        QCOMPARE(db.cli("SELECT name, approval_number FROM contact"), QStringList{"Marko Markovic|04A1B2"});
    }

    // A document a pool job made and another thread lets go takes its
    // models with it at once: the pool thread runs no event loop that would
    // handle a deferred deletion.
    void pooledDocumentTakesItsModels()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // The models the document reads load on the main thread: it spins.
        QFuture<Document *> made = QtConcurrent::run(QThreadPool::globalInstance(), [] { return new Document; });
        QTRY_VERIFY(made.isFinished());
        Document *document = made.result();
        // A QPointer turns null when its object is destroyed. With a deferred deletion these three
        // would still be set right after the delete.
        QPointer<DocumentItemModel> items(document->documentItemModel());
        QPointer<DocumentPaymentModel> payments(document->documentPaymentModel());
        QPointer<InstallmentModel> installments(document->installmentModel());
        // This makes sure that the case is the intended one: the models belong to the pool thread,
        // and the delete below comes from another.
        QVERIFY(items->thread() != thread());
        delete document;
        QVERIFY(!items);
        QVERIFY(!payments);
        QVERIFY(!installments);
    }

    void debugText()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Document d;
        d.setId(42);
        QString text;
        // The temporary QDebug writes into the text and adds a space at the end, which is why the
        // comparison trims it.
        QDebug(&text) << &d;
        QCOMPARE(text.trimmed(), QStringLiteral("Dokument: 42"));
    }
};

QTEST_MAIN(TestDocument)
#include "tst_document.moc"
