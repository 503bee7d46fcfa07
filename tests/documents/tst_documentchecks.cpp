// Whether a document is whole: its seven states and the answer, and what
// the document does when its lines or payments change.
#include "Contact.h"
#include "Document.h"
#include "DocumentFixture.h"
#include "DocumentItem.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "Installment.h"
#include "InstallmentModel.h"
#include "PaymentTypeModel.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Makes an unsaved payment that is received in full. The price may be negative, which
// negativePaymentsGo() relies on.
DocumentPayment *payment(int type, double price)
{
    auto *p = new DocumentPayment;
    p->setPaymentType(PaymentTypeModel::instance()->type(type));
    p->setPrice(price);
    p->setReceived(price);
    return p;
}
} // namespace

// One SQLite fixture serves the whole class, so what one test saves is still in the tables for the
// next. Each test and each data row therefore works on a new Document, and the only query asks for
// the id of its own document.
class TestDocumentChecks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_db.reset(new DocumentFixture(DbFixture::Sqlite));
        // When this check fails in initTestCase(), Qt Test runs none of the tests, so none of them
        // meets an unusable database.
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    }
    void cleanupTestCase() { m_db.reset(); }

    // Columns of states: items, payments, text, installments, customer,
    // contact, delivery.
    void states_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("lineTotal");
        QTest::addColumn<QVariantList>("payments"); // pairs of payment type and price
        QTest::addColumn<QVariantList>("installments");
        QTest::addColumn<int>("customer");
        QTest::addColumn<bool>("contact");
        QTest::addColumn<int>("deliveryType");
        QTest::addColumn<double>("delivered");
        QTest::addColumn<QString>("description");
        // In the rows below 1 means present and right, -1 wrong or missing, and 0 not there and
        // not wanted. A single -1 makes the document invalid. Having no -1 is not enough: the
        // empty sale has seven zeros and is still not valid.
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<bool>("valid");

        const QVariantList none;
        QTest::newRow("paid sale") << 1 << 10.0 << QVariantList{1, 10.0} << none << 0 << false << 0 << 0.0 << ""
                                   << QList<int>{1, 1, 0, 0, 0, 0, 0} << true;
        // One cent is already too little: 9.99 against 10.00 gives -1 for the payments.
        QTest::newRow("paid one cent short") << 1 << 10.0 << QVariantList{1, 9.99} << none << 0 << false << 0 << 0.0
                                             << "" << QList<int>{1, -1, 0, 0, 0, 0, 0} << false;
        QTest::newRow("empty sale") << 1 << 0.0 << none << none << 0 << false << 0 << 0.0 << ""
                                    << QList<int>{0, 0, 0, 0, 0, 0, 0} << false;
        // Type 4 takes no payments, so the payments stay at 0 and an unpaid document is valid.
        QTest::newRow("estimate takes no payments")
            << 4 << 10.0 << none << none << 0 << false << 0 << 0.0 << "" << QList<int>{1, 0, 0, 0, 0, 0, 0} << true;
        QTest::newRow("installments cover the deferred payment")
            << 1 << 300.0 << QVariantList{3, 300.0} << QVariantList{100.0, 100.0, 100.0} << 2 << false << 0 << 0.0
            << "" << QList<int>{1, 1, 0, 1, 1, 0, 0} << true;
        // The installments must add up to the deferred payment exactly: 100 + 100 + 99.99 is
        // 299.99, one cent below 300.
        QTest::newRow("installments one cent short")
            << 1 << 300.0 << QVariantList{3, 300.0} << QVariantList{100.0, 100.0, 99.99} << 2 << false << 0 << 0.0
            << "" << QList<int>{1, 1, 0, -1, 1, 0, 0} << false;
        // The installments do cover the payment here, so the missing customer is the only fault.
        // The payment of type 3 asks for the customer, as document type 1 alone does not.
        QTest::newRow("deferred payment wants a customer")
            << 1 << 300.0 << QVariantList{3, 300.0} << QVariantList{300.0} << 0 << false << 0 << 0.0 << ""
            << QList<int>{1, 1, 0, 1, -1, 0, 0} << false;
        // The payment of type 4 is what asks for a contact. The paid sale above has the same
        // document type and needs none.
        QTest::newRow("cheque wants a contact") << 1 << 10.0 << QVariantList{4, 10.0} << none << 0 << false << 0
                                                << 0.0 << "" << QList<int>{1, 1, 0, 0, 0, -1, 0} << false;
        // Customers 2 and 3 differ in their own type, which is 2 and 4. Under mask 4 the first has
        // no bit in common, as 2 & 4 is 0, and needs no contact; for the second 4 & 4 is 4, and
        // the next row expects -1.
        QTest::newRow("type wants customer; type 2 needs no contact under mask 4")
            << 5 << 10.0 << QVariantList{1, 10.0} << none << 2 << false << 0 << 0.0 << ""
            << QList<int>{1, 1, 0, 0, 1, 0, 0} << true;
        QTest::newRow("customer of type 4 needs a contact")
            << 5 << 10.0 << QVariantList{1, 10.0} << none << 3 << false << 0 << 0.0 << ""
            << QList<int>{1, 1, 0, 0, 1, -1, 0} << false;
        QTest::newRow("contact given") << 5 << 10.0 << QVariantList{1, 10.0} << none << 3 << true << 0 << 0.0 << ""
                                       << QList<int>{1, 1, 0, 0, 1, 1, 0} << true;
        // Delivery type and delivered goods must come together. One without the other is wrong
        // either way round, so this row and the next both expect -1.
        QTest::newRow("delivery type without delivered goods")
            << 1 << 10.0 << QVariantList{1, 10.0} << none << 0 << false << 1 << 0.0 << ""
            << QList<int>{1, 1, 0, 0, 0, 0, -1} << false;
        QTest::newRow("delivered goods without delivery type")
            << 1 << 10.0 << QVariantList{1, 10.0} << none << 0 << false << 0 << 1.0 << ""
            << QList<int>{1, 1, 0, 0, 0, 0, -1} << false;
        QTest::newRow("delivered goods with delivery type")
            << 1 << 10.0 << QVariantList{1, 10.0} << none << 0 << false << 1 << 1.0 << ""
            << QList<int>{1, 1, 0, 0, 0, 0, 1} << true;
        QTest::newRow("description only") << 4 << 10.0 << none << none << 0 << false << 0 << 0.0 << "Opis"
                                          << QList<int>{1, 0, 1, 0, 0, 0, 0} << true;
    }

    void states()
    {
        QFETCH(int, type);
        QFETCH(double, lineTotal);
        QFETCH(QVariantList, payments);
        QFETCH(QVariantList, installments);
        QFETCH(int, customer);
        QFETCH(bool, contact);
        QFETCH(int, deliveryType);
        QFETCH(double, delivered);
        QFETCH(QString, description);
        QFETCH(QList<int>, states);
        QFETCH(bool, valid);

        Document d;
        d.setTypeId(type);
        // The note is emptied so that the state of the text depends on the description alone.
        d.setNote(QString());
        // A total of 0 adds no line at all, which is how the empty sale is made.
        if (lineTotal > 0) {
            DocumentItem *line = LinesFixture::line(2, 1, lineTotal);
            // The delivered amount cannot exceed the quantity of a line. The line has quantity 1,
            // so the 1.0 in the data is kept in full.
            line->setDelivery(delivered);
            d.documentItemModel()->merge(line);
        }
        // The list holds type and price in turn, so the loop goes in steps of two. The bound i + 1
        // keeps a last value without a partner from being read as a pair.
        for (int i = 0; i + 1 < payments.size(); i += 2)
            d.documentPaymentModel()->addRow(payment(payments.at(i).toInt(), payments.at(i + 1).toDouble()));
        for (const QVariant &amount : installments) {
            auto *row = new Installment;
            row->setValue("amount", amount);
            d.installmentModel()->addRow(row);
        }
        d.setCustomerId(customer);
        // A blank contact is enough for the state to become 1; none of its columns is filled.
        if (contact)
            d.setContact(new Contact);
        d.setDeliveryTypeId(deliveryType);
        d.setDescription(description);

        // The spies are attached after the document is filled, because the changes above can
        // trigger checks of their own and would be counted too.
        QSignalSpy ready(&d, &Document::documentReady);
        QSignalSpy validated(&d, &Document::validated);
        // One call gives one documentReady, which carries the answer, and one validated. The seven
        // states are read only after it.
        QCOMPARE(d.isValid(), valid);
        QCOMPARE(ready.count(), 1);
        QCOMPARE(ready.at(0).at(0).toBool(), valid);
        QCOMPARE(validated.count(), 1);
        const QList<int> got{d.itemsState(),        d.paymentsState(), d.textState(),    d.installmentsState(),
                             d.customerState(), d.contactState(),  d.deliveryState()};
        QCOMPARE(got, states);
        // hasErrors() follows the answer and not the single states: it is true for the empty sale
        // too, where no state is -1.
        QCOMPARE(d.hasErrors(), !valid);
        // The type's stock direction reaches the lines.
        QCOMPARE(d.documentItemModel()->stock(), type == 1 ? -1 : 0);
    }

    // What the cashier reads when a document is not ready; a document
    // without a type of its own (checked under the first type's rules) is
    // never ready.
    void notReadyReasons_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("lineTotal");
        QTest::addColumn<double>("paid");
        // An empty reason stands for a document that is ready. The test takes the expected answer
        // of isValid() from it as well.
        QTest::addColumn<QString>("reason");
        QTest::newRow("ready") << 1 << 10.0 << 10.0 << "";
        // This row and the next are paid in full, so the type is the only thing that can be wrong
        // with them.
        QTest::newRow("no type") << 0 << 10.0 << 10.0 << "Dokument nema vrstu dokumenta";
        QTest::newRow("unknown type") << 99 << 10.0 << 10.0 << "Vrsta dokumenta 99 nije definisana";
        QTest::newRow("nothing sold") << 1 << 0.0 << 0.0 << "Dokument nema stavki";
        // The text gives the difference and not the sum paid: 10.00 - 4.00 leaves 6.00. In the
        // next row 12.50 - 10.00 is 2.50 too much.
        QTest::newRow("too little paid") << 1 << 10.0 << 4.0 << "Nije uplaćen cijeli iznos, preostalo je 6.00";
        QTest::newRow("too much paid") << 1 << 10.0 << 12.5 << "Uplaćeno je više od iznosa dokumenta za 2.50";
    }
    void notReadyReasons()
    {
        QFETCH(int, type);
        QFETCH(double, lineTotal);
        QFETCH(double, paid);
        QFETCH(QString, reason);
        Document d;
        // The column is written directly, since setTypeId() refuses an unknown type such as 99 and
        // the document would keep its old one.
        d.setValue("type_id", type);
        if (lineTotal > 0)
            d.documentItemModel()->merge(LinesFixture::line(2, 1, lineTotal));
        if (paid > 0)
            d.documentPaymentModel()->addRow(payment(2, paid));
        QCOMPARE(d.isValid(), reason.isEmpty());
        QCOMPARE(d.notReadyReason(), reason);
    }

    // A change in the lines saves the document (once, not again from the
    // rows the save writes) and checks it.
    void changesSaveAndCheck()
    {
        Document d;
        d.documentItemModel()->merge(LinesFixture::line(2, 1));
        QSignalSpy validated(&d, &Document::validated);
        // Nothing here calls dbSave() or isValid(). The id and the signal checked below can only
        // come from the document's own answer to the change in its lines.
        d.documentItemModel()->setItemQuantity(3, 0);
        QVERIFY(d.id() > 0);
        // At least one check is asked for and not an exact number, as the save may bring further
        // ones.
        QVERIFY(validated.count() >= 1);
        // An id in memory would not be proof enough, so the row is looked up in the table as well.
        QCOMPARE(m_db->cli(QString("SELECT COUNT(*) FROM document WHERE id = %1").arg(d.id())), QStringList{"1"});
    }

    // Lines that turn the payments negative throw the payments away.
    void negativePaymentsGo()
    {
        Document d;
        // The payment goes in before the line, so the change in the lines finds payments of -5 in
        // total. The test itself never removes the payment.
        d.documentPaymentModel()->addRow(payment(1, -5));
        d.documentItemModel()->merge(LinesFixture::line(2, 1));
        QCOMPARE(d.documentPaymentModel()->rowCount(), 0);
    }

private:
    // Lives from initTestCase() to cleanupTestCase(). The documents are locals of the tests, so
    // none of them is left when it is reset.
    QScopedPointer<DocumentFixture> m_db;
};

QTEST_MAIN(TestDocumentChecks)
#include "tst_documentchecks.moc"
