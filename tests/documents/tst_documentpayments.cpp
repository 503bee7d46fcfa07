// The payments of a document: what a payment's type asks of it, one cash
// row per document, the sums, the label shown, and loading and saving on
// both engines.
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "PaymentTerminalModel.h"
#include "PaymentTypeModel.h"
#include "PaymentsFixture.h"

#include <QFont>
#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Exercises payments singly and as a list: a payment checks itself against its type's flags, merge
// puts it into the list, and the list gives sums, cells and stored rows. The seed goes in after a
// fixture exists and before payment() looks a type up. Cash is decided by fiscal_id, copied into
// the payment's type: types 1 and 5 have 0 and share a row, while types 2, 3 and 4 have 3, 4 and
// -1. The storage tests run once per engine.
const char *seed =
    "INSERT INTO subject (id, name) VALUES (1, 'Prodavnica'), (9, 'Jemac d.o.o.');"
    "INSERT INTO payment_terminal (id, name, deleted) VALUES (1, 'T1', 0);"
    "INSERT INTO payment_type (id, name, active, fiscal_id, terminal, reference, client, guarantor, contact, "
    "installment, remote_id) VALUES "
    "(1, 'Gotovina', 1, 0, 0, 0, 0, 0, 0, 0, 11),"
    "(2, 'Kartica', 1, 3, 1, 1, 0, 0, 0, 0, 13),"
    "(3, 'Virman/Rate', 1, 4, 0, 0, 1, 1, 1, 1, 12),"
    "(4, 'Avans', 1, -1, 0, 0, 0, 0, 0, 0, 19),"
    "(5, 'Gotovina 2', 1, 0, 0, 0, 0, 0, 0, 0, 11)";

// Builds a payment that belongs to the caller until merge takes it. A negative received stands for
// the exact price, so payment(1, 20) receives 20 and payment(2, -10) receives -10, both with
// change 0.
DocumentPayment *payment(int typeId, double price, double received = -1)
{
    auto *p = new DocumentPayment;
    p->setPaymentType(PaymentTypeModel::instance()->type(typeId));
    p->setPrice(price);
    p->setReceived(received < 0 ? price : received);
    return p;
}
}

class TestDocumentPayments : public QObject
{
    Q_OBJECT

private slots:
    void whatTheTypeAsksFor()
    {
        PaymentsFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(seed));

        // Each case fills the fields a type may ask for. The seed has only terminal 1 and subjects
        // 1 and 9, so terminal 7 and guarantor 8 are ids that lead to no row. A reference of one
        // blank passes, so the text is not trimmed before the check.
        const struct {
            const char *name;
            int type;
            int terminal;
            const char *reference;
            int guarantor;
            bool valid;
        } cases[] = {
            {"card complete", 2, 1, "1234", 0, true},
            {"reference of one blank", 2, 1, " ", 0, true},
            {"no reference", 2, 1, "", 0, false},
            {"unknown terminal", 2, 7, "1234", 0, false},
            {"no terminal", 2, 0, "1234", 0, false},
            {"guarantor given", 3, 0, "", 9, true},
            {"unknown guarantor", 3, 0, "", 8, false},
            {"cash needs nothing", 1, 0, "", 0, true},
            {"unknown type", 77, 0, "", 0, true},
        };
        for (const auto &c : cases) {
            DocumentPayment p;
            // Type 77 is not in the seed and the lookup gives null, so its id is written straight
            // into the column. With no type found there are no flags to meet, and the payment is
            // valid.
            if (PaymentType *type = PaymentTypeModel::instance()->type(c.type))
                p.setPaymentType(type);
            else
                p.setValue("payment_type_id", c.type);
            p.setTerminalId(c.terminal);
            p.setReference(QString::fromLatin1(c.reference));
            p.setGuarantorId(c.guarantor);
            QVERIFY2(p.isValid() == c.valid, c.name);
            QVERIFY2(p.hasErrors() == !c.valid, c.name);
        }

        // Zero ids and empty texts are stored as NULL; NULL amounts read 0.
        DocumentPayment p;
        p.setGuarantorId(0);
        p.setTerminalId(0);
        p.setReference(QString());
        // Both halves matter: the column is present and its value is NULL, so setting 0 clears a
        // stored id instead of leaving the column out.
        QVERIFY(p.contains("guarantor_id") && p.value("guarantor_id").isNull());
        QVERIFY(p.value("terminal_id").isNull() && p.value("reference").isNull());
        QVERIFY(!p.guarantor() && !p.terminal() && !p.paymentType());
        p.setPrice(10);
        // Change is received less price, and received was not set yet: 0 - 10 = -10. After the
        // next two calls it is 50 - 42.30 = 7.70, compared with a tolerance because of binary
        // rounding.
        QCOMPARE(p.change(), -10.0);
        p.setReceived(50);
        p.setPrice(42.30);
        QVERIFY(qAbs(p.change() - 7.70) < 1e-9);

        // The type's remote id, id and fiscal kind are copied.
        p.setPaymentType(PaymentTypeModel::instance()->type(2));
        // Type 2 has remote_id 13 and fiscal_id 3. type() gives the fiscal kind, not the id of the
        // payment type.
        QCOMPARE(p.value("payment_type_remote_id").toInt(), 13);
        QCOMPARE(p.value("payment_type_id").toInt(), 2);
        QCOMPARE(p.type(), 3);
        QCOMPARE(p.paymentType()->name(), QStringLiteral("Kartica"));
    }

    void oneCashRowPerDocument()
    {
        PaymentsFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(seed));
        DocumentPaymentModel model;

        model.merge(payment(1, 20));
        LogCapture log;
        // Merged into the cash row: price 20 + 30 = 50, received 20 + 50 = 70, change 20. The
        // payment passed in is deleted once its amounts are taken over, so a caller must not use
        // its pointer after merge.
        model.merge(payment(1, 30, 50));
        QVERIFY(log.contains("Udruženo plaćanje, brišem poslato"));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.at(0)->received(), 70.0);
        QCOMPARE(model.at(0)->price(), 50.0);
        QCOMPARE(model.total(), 50.0);
        QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("20.00"));

        // Other kinds are rows of their own, even of one type; a cash type
        // of another id still goes into the cash row.
        model.merge(payment(2, 10));
        model.merge(payment(2, 15));
        model.merge(payment(5, 5));
        model.merge(nullptr);
        // One cash row and two card rows. The total is 50 + 10 + 15 + 5 = 80, and the null payment
        // adds nothing.
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.total(), 80.0);

        // Cash after a card row: appended, and later cash goes into it.
        DocumentPaymentModel other;
        other.merge(payment(2, 10));
        other.merge(payment(1, 5));
        other.merge(payment(1, 6));
        // The cash row is found wherever it stands, here at row 1 behind the card: 5 + 6 = 11.
        QCOMPARE(other.rowCount(), 2);
        QCOMPARE(other.at(1)->price(), 11.0);
    }

    void heldCashPaymentIsNotCountedTwice()
    {
        PaymentsFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(seed));
        DocumentPaymentModel model;
        model.merge(payment(1, 20));

        // Another holder keeps the second cash payment: it cannot be
        // deleted, and it must not be listed beside the row it went into.
        QObject holder;
        DocumentPayment *held = payment(1, 30);
        // An observer makes the deletion inside merge refuse, so the object outlives the call.
        held->addObserver(&holder);
        LogCapture log;
        model.merge(held);
        QVERIFY(log.contains("Ne moze se obrisati jer ima observer "));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.total(), 50.0);
        // The amounts were added to the listed row (20 + 30 = 50) while the held payment keeps its
        // own 30.
        QCOMPARE(held->price(), 30.0);
        // The observer has to go first, or the payment would refuse deletion again. The model does
        // not list it, so the test deletes it itself.
        held->removeObserver(&holder);
        delete held;
    }

    void sumsOfThePayments()
    {
        PaymentsFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(seed));
        // Stops the clock, so that the due date of an empty list can be compared with now exactly.
        FixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));

        DocumentPaymentModel empty;
        // With no payments the share would be 0 / 0; it is defined as 1, fully paid.
        QCOMPARE(empty.paidShare(), 1.0);
        QCOMPARE(empty.maxDueDate(), TimeSource::now());
        QCOMPARE(empty.requirementSum("installment"), 0.0);

        DocumentPaymentModel model;
        model.merge(payment(1, 100));
        model.merge(payment(4, 50));
        // The advance of 50, fiscal kind -1, counts in the total but not as paid: 100 / 150.
        QVERIFY(qAbs(model.paidShare() - 100.0 / 150.0) < 1e-12);
        // The argument is the fiscal kind, not the type id. The advance has type id 4 but kind -1,
        // so asking for 4 below finds nothing.
        QVERIFY(model.hasType(-1) && !model.hasType(3));
        QCOMPARE(model.findByType(-1)->price(), 50.0);
        QVERIFY(!model.findByType(4));

        DocumentPayment *deferred = payment(3, 40);
        deferred->setDueDate(QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
        deferred->setGuarantorId(9);
        model.merge(deferred);
        DocumentPayment *past = payment(2, 7);
        past->setDueDate(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        model.merge(past);
        // Adds the prices of payments whose type has the named flag set: type 3 has installment
        // and client (40), type 2 has terminal (7). A name that is no flag gives 0.
        QCOMPARE(model.requirementSum("installment"), 40.0);
        QCOMPARE(model.requirementSum("client"), 40.0);
        QCOMPARE(model.requirementSum("terminal"), 7.0);
        QCOMPARE(model.requirementSum("no_such_flag"), 0.0);
        // The latest due date wins; the one in January lies before the stopped clock and does not
        // pull the result back.
        QCOMPARE(model.maxDueDate(), QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
        QVERIFY(model.hasGuarantor());

        DocumentPaymentModel balanced;
        balanced.merge(payment(2, 10));
        balanced.merge(payment(2, -10));
        // Prices of 10 and -10 add up to 0, so the share again falls to 1 instead of a division by
        // zero.
        QCOMPARE(balanced.paidShare(), 1.0);
        QVERIFY(!balanced.hasGuarantor());
    }

    void shownColumns()
    {
        PaymentsFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(seed));
        FixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
        DocumentPaymentModel model;

        DocumentPayment *card = payment(2, 10, 5);
        card->setTerminalId(1);
        card->setReference("1234");
        // Later than the clock but on the same day, so the label leaves the due date out. The
        // deferred payment is due at midnight of the next day and shows it: days are compared, not
        // times.
        card->setDueDate(QDateTime(QDate(2026, 3, 10), QTime(23, 0)));
        model.merge(card);
        DocumentPayment *deferred = payment(3, 40);
        deferred->setGuarantorId(9);
        deferred->setDueDate(QDateTime(QDate(2026, 3, 11), QTime(0, 0)));
        model.merge(deferred);
        auto *unknown = new DocumentPayment;
        unknown->setValue("payment_type_id", 77);
        unknown->setPrice(1);
        model.merge(unknown);

        QCOMPARE(model.data(model.index(0, 0)).toString(),
                 QStringLiteral("Kartica, \nT1, \nreferenca: 1234"));
        // The date is formatted through QLocale here as well, so the expectation holds under
        // whatever locale the test runs.
        QCOMPARE(model.data(model.index(1, 0)).toString(),
                 QStringLiteral("Virman/Rate, \ngarant: Jemac d.o.o., \nDatum valute: ")
                     + QLocale().toString(QDate(2026, 3, 11), QLocale::ShortFormat));
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("5.00"));
        // Received 5 against a price of 10: a shortfall shows as negative change. The deferred
        // payment received its 40 in full and its cell has no value.
        QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("-5.00"));
        QVERIFY(!model.data(model.index(1, 2)).isValid());
        QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), 129);
        QCOMPARE(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt(), 130);
        QCOMPARE(model.data(model.index(0, 1), Qt::FontRole).value<QFont>(), QFont());
        QVERIFY(!model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
        // Only the first column carries an icon, and only when the type is known.
        QVERIFY(!model.data(model.index(0, 0), Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(!model.data(model.index(0, 1), Qt::DecorationRole).isValid());
        // A payment of an unknown type: no name, no icon, not cash.
        QCOMPARE(model.data(model.index(2, 0)).toString(), QString());
        QVERIFY(!model.data(model.index(2, 0), Qt::DecorationRole).isValid());
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("vrsta"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("kusur"));
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QCOMPARE(model.columnCount(), 3);
    }

    void documentIdNamesTheModel()
    {
        DocumentPaymentModel model;
        QSignalSpy changed(&model, &DocumentPaymentModel::documentIdChanged);
        model.setDocumentId(5);
        model.setDocumentId(5);
        // Setting the same id again sends no signal.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.objectName(), QStringLiteral("DocumentPaymentModel - 5"));
        model.setProperty("documentId", 6);
        // A new id is appended to the present object name, it does not replace the earlier one.
        QCOMPARE(model.objectName(), QStringLiteral("DocumentPaymentModel - 5 - 6"));
        QCOMPARE(model.documentId(), 6);
    }

    void savedLoadedAndCopied_data() { DbFixture::addEngineRows(); }
    void savedLoadedAndCopied()
    {
        PAYMENTS_FIXTURE(db);
        QVERIFY(db.exec(seed));
        QVERIFY(db.addDocuments({41, 42, 43}));
        {
            // The model lives in a block of its own, so what is loaded later can come only from
            // the table.
            DocumentPaymentModel model;
            model.merge(payment(1, 20, 50));
            DocumentPayment *card = payment(2, 12.5);
            card->setTerminalId(1);
            card->setReference("77");
            model.merge(card);
            // Set after the payments were merged: dbSave writes the model's document id into rows
            // that were added without one.
            model.setDocumentId(41);
            QVERIFY(model.dbSave());
            QVERIFY(model.at(0)->id() > 0 && model.at(1)->id() > model.at(0)->id());
            // The save also enters the new ids in rowsById, which must agree with the rows.
            QCOMPARE(model.rowsById.value(model.at(1)->id()), model.at(1));
        }
        // Amounts are read as whole hundredths, 12.5 as 1250, so that both engines print the same
        // text.
        QCOMPARE(db.cli("SELECT document_id, payment_type_id, type, " + db.whole("received * 100") + ", "
                        + db.whole("price * 100") + ", reference FROM payment ORDER BY id"),
                 (QStringList{"41|1|0|5000|2000|NULL", "41|2|3|1250|1250|77"}));

        DocumentPaymentModel loaded;
        loaded.load(41);
        QCOMPARE(loaded.rowCount(), 2);
        QCOMPARE(loaded.documentId(), 41);
        QCOMPARE(loaded.at(0)->state(), int(Record::InStep));
        QCOMPARE(loaded.at(1)->terminal()->name(), QStringLiteral("T1"));
        // The type's remote id travels to the server with the payment.
        QCOMPARE(loaded.at(1)->toJson().value("payment_type_remote_id").toInt(), 13);
        QCOMPARE(loaded.at(0)->toJson().value("price").toDouble(), 20.0);

        // A copy of the document inserts the payments again under its id.
        loaded.dbDetach();
        // Detaching keeps the rows but takes away their ids, so the index by id has to be emptied
        // with them; otherwise it would still lead from ids of the first document's payments to
        // rows that no longer have them.
        QVERIFY(loaded.rowsById.isEmpty());
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(loaded.at(row)->id(), 0);
            QVERIFY(!loaded.at(row)->contains("document_id"));
            QCOMPARE(loaded.at(row)->state(), int(Record::New));
        }
        loaded.setDocumentId(42);
        QVERIFY(loaded.dbSave());
        // The rows of document 41 are still there: saving detached payments inserts and does not
        // move them.
        QCOMPARE(db.cli("SELECT document_id, COUNT(*) FROM payment GROUP BY document_id ORDER BY document_id"),
                 (QStringList{"41|2", "42|2"}));

        // Loading another document replaces the rows; a failing load keeps
        // them.
        loaded.load(43);
        QCOMPARE(loaded.rowCount(), 0);
        QCOMPARE(loaded.documentId(), 43);
        loaded.load(41);
        QVERIFY(db.exec("DROP TABLE payment"));
        LogCapture log;
        loaded.load(42);
        QVERIFY(log.contains(QtCriticalMsg, "Greska ucitavanja placanja (dokument) iz baze"));
        QCOMPARE(loaded.rowCount(), 2);
        // The id stays with the rows that were kept, so a failed load does not leave the payments
        // of 41 listed under 42.
        QCOMPARE(loaded.documentId(), 41);
    }

    void paymentsOfLinkedDocuments_data() { DbFixture::addEngineRows(); }
    void paymentsOfLinkedDocuments()
    {
        PAYMENTS_FIXTURE(db);
        QVERIFY(db.exec(seed));
        QVERIFY(db.addDocuments({1, 2, 3, 4}));
        // Document 4 hangs on another layer, so its 99 must not appear in the sums for "summary".
        QVERIFY(db.linkDocuments(1, 2, "summary") && db.linkDocuments(1, 3, "summary")
                && db.linkDocuments(1, 4, "advance"));
        const auto due = [&db](int month) { return db.storedLiteral(QDateTime(QDate(2026, month, 5), QTime(10, 0))); };
        // Cash of 30 and 20 lies in two documents with different due dates, and one card payment
        // of 10 has none.
        QVERIFY(db.exec(QString("INSERT INTO payment (document_id, payment_type_id, type, received, price, due_date) "
                                "VALUES (2, 1, 0, 30, 30, %1), (3, 1, 0, 20, 20, %2), (3, 2, 3, 10, 10, NULL), "
                                "(4, 2, 3, 99, 99, NULL)")
                            .arg(due(1), due(2))));
        DocumentPaymentModel model;
        model.setDocumentId(1);
        model.loadRelated(1, QStringLiteral("summary"));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.documentId(), 1);
        // The rows are sums over several stored payments, so they have no id and no entry by id.
        QVERIFY(model.rowsById.isEmpty());
        double cash = 0, card = 0;
        // The order of the two rows is not fixed, so each is recognised by its kind.
        for (int row = 0; row < 2; ++row) {
            const DocumentPayment *p = model.at(row);
            QCOMPARE(p->id(), 0);
            (p->type() == 0 ? cash : card) = p->price();
            // The joined cash row takes the later of the two due dates, February and not January.
            if (p->type() == 0)
                QCOMPARE(p->dueDate(), QDateTime(QDate(2026, 2, 5), QTime(10, 0)));
        }
        QCOMPARE(cash, 50.0);
        QCOMPARE(card, 10.0);

        // The layer is a bound value, never part of the statement.
        model.loadRelated(1, QStringLiteral("summary' OR '1'='1"));
        // No layer has this whole text as its name, and the two rows of the previous call are
        // replaced by none.
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_MAIN(TestDocumentPayments)
#include "tst_documentpayments.moc"
