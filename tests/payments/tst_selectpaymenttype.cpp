// The payment entry panel: the proposed remainder, payments that carry
// what a save needs, the kind's terminal and reference, the guarantor and
// the refusals.
#include "Document.h"
#include "DocumentFixture.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "LogCapture.h"
#include "PaymentTerminal.h"
#include "PaymentTerminalModel.h"
#include "PaymentTypeModel.h"
#include "SelectPaymentTypeForm.h"
#include "Subject.h"
#include "SubjectPicker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Kind 2 becomes a card (fiscal 3) with terminal and reference, kind 3 a
// transfer that asks for a reference; terminal 1 is withdrawn.
const char *kinds = "UPDATE payment_type SET fiscal_id = 3, terminal = 1, reference = 1 WHERE id = 2;"
                    "UPDATE payment_type SET reference = 1 WHERE id = 3;"
                    "INSERT INTO payment_terminal (id, name, deleted) VALUES (1, 'Stari', 1), (2, 'POS A', 0),"
                    " (3, 'POS B', 0)";

// The lines of the fixture's sale (17.10) without its payment.
Document *unpaidSale()
{
    Document *document = DocumentFixture::sale();
    document->documentPaymentModel()->clear();
    return document;
}

// Finds a field by its object name in the form. A wrong name or another widget type gives null,
// and the tests use the result unchecked, so renaming a field in the form breaks them here.
QLineEdit *edit(SelectPaymentTypeForm &form, const char *name)
{
    return form.findChild<QLineEdit *>(QLatin1String(name));
}

QComboBox *box(SelectPaymentTypeForm &form, const char *name)
{
    return form.findChild<QComboBox *>(QLatin1String(name));
}

} // namespace

// Drives the form through its named fields, as a user would, and checks the document, the signals
// and the log. Qt Test calls init() and cleanup() around each data row too, so no row sees the
// payments or kinds of another.
class TestSelectPaymentType : public QObject
{
    Q_OBJECT

private slots:
    // The order matters: the database is created, its kinds and terminals are changed, and only
    // then are the shared models dropped. A model left from an earlier test would still hold the
    // old rows; the next instance() reads the new ones.
    void init()
    {
        m_db.reset(new DocumentFixture(DbFixture::Sqlite));
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        QVERIFY2(m_db->exec(kinds), qPrintable(m_db->error()));
        // Read the kinds and terminals as changed above.
        delete PaymentTypeModel::existing();
        delete PaymentTerminalModel::existing();
    }
    // The runner is global and in guarantor() it refers to a local subject. It is reset here
    // because cleanup() also runs after a failed check, which leaves the test function early.
    void cleanup()
    {
        SubjectPicker::setRunner(nullptr);
        m_db.reset();
    }

    // Follows one sale of 17.10 paid in two steps and then stored: 10.00 first, then 20.00 for the
    // 7.10 that is left.
    void remainderAndStorablePayments()
    {
        std::unique_ptr<Document> document(unpaidSale());
        SelectPaymentTypeForm form;
        form.setDocument(document.get());
        // Setting the document proposes the full amount due as received.
        QCOMPARE(edit(form, "received")->text(), QStringLiteral("17.10"));

        form.reset();
        QCOMPARE(box(form, "placanjeComboBox")->currentIndex(), 0);
        QSignalSpy changed(&form, &SelectPaymentTypeForm::paymentsChanged);
        edit(form, "received")->setText(QStringLiteral("10"));
        QVERIFY(form.addPayment());
        QCOMPARE(changed.count(), 1);
        // After each payment the field proposes what is left: 17.10 - 10.00 = 7.10.
        QCOMPARE(edit(form, "received")->text(), QStringLiteral("7.10"));

        // More handed over than is due: the price is what was due, the rest
        // is change; merged into the one cash row.
        edit(form, "received")->setText(QStringLiteral("20"));
        QVERIFY(form.addPayment());
        QCOMPARE(edit(form, "received")->text(), QStringLiteral("0.00"));
        DocumentPaymentModel *payments = document->documentPaymentModel();
        QCOMPARE(payments->rowCount(), 1);
        // The second payment has price 7.10 and received 20.00. Merged with the first this gives
        // 10.00 + 7.10 = 17.10 and 10.00 + 20.00 = 30.00, so the change is 12.90.
        QCOMPARE(payments->at(0)->price(), 17.10);
        QCOMPARE(payments->at(0)->received(), 30.0);

        // And the document stores it.
        QVERIFY(document->dbSave());
        // Both values are read as whole cents, so the check does not depend on how the database
        // prints decimals.
        QCOMPARE(m_db->cli(QStringLiteral("SELECT %1, %2 FROM payment")
                               .arg(m_db->master().whole("price * 100"), m_db->master().whole("received * 100"))),
                 QStringList{"1710|3000"});
    }

    // The rows are positions in the kind list: row 1 is the kind turned into a card by the setup,
    // row 2 the transfer. The placeholder is only checked where a reference is asked for.
    void kindsSetTerminalAndReference_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<bool>("reference");
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("cash") << 0 << false << false << QString();
        QTest::newRow("card") << 1 << true << true << QStringLiteral("Poslednje 4 cifre sa kartice");
        QTest::newRow("transfer") << 2 << false << true << QStringLiteral("ID Broj kupca");
    }
    void kindsSetTerminalAndReference()
    {
        QFETCH(int, row);
        QFETCH(bool, terminal);
        QFETCH(bool, reference);
        QFETCH(QString, placeholder);
        SelectPaymentTypeForm form;
        // Text is entered beforehand, so that a kind without a reference has something to clear.
        edit(form, "reference")->setText(QStringLiteral("99"));
        // A combo box signals only a real change of index. Going through -1 makes the selection of
        // row 0 count as one too.
        box(form, "placanjeComboBox")->setCurrentIndex(-1);
        box(form, "placanjeComboBox")->setCurrentIndex(row);
        QCOMPARE(box(form, "bank")->isEnabled(), terminal);
        QCOMPARE(edit(form, "reference")->isEnabled(), reference);
        if (reference) {
            QCOMPARE(edit(form, "reference")->placeholderText(), placeholder);
        } else {
            // A disabled field must also be emptied, or a reference typed for a card would go
            // along with a cash payment.
            QCOMPARE(edit(form, "reference")->text(), QString());
        }
        // The payment points to the very object in the shared type model, not to a copy of it.
        QCOMPARE(form.payment().paymentType, PaymentTypeModel::instance()->at(row));
    }

    // Picks terminals by list position and by the next functions, and checks that a card payment
    // is only announced once its reference is filled in.
    void terminalsAndKeysWrap()
    {
        SelectPaymentTypeForm form;
        QComboBox *bank = box(form, "bank");
        // The withdrawn terminal before them is never listed.
        QCOMPARE(bank->count(), 2);
        box(form, "placanjeComboBox")->setCurrentIndex(1);
        bank->setCurrentIndex(0);
        // List position 0 belongs to terminal 2, because the withdrawn terminal 1 is skipped.
        // Taking the position in the unfiltered table would give the withdrawn one.
        QCOMPARE(form.currentTerminal()->id(), 2);
        QSignalSpy ready(&form, &SelectPaymentTypeForm::paymentReady);
        edit(form, "reference")->setText(QStringLiteral("1234"));
        // Announces the payment through paymentReady without needing a document; none is set in
        // this test.
        form.preparePayment();
        QCOMPARE(ready.count(), 1);
        QCOMPARE(form.payment().terminal->id(), 2);
        QCOMPARE(form.payment().reference, QStringLiteral("1234"));
        edit(form, "reference")->clear();
        form.preparePayment();
        // The count stays at 1: without its reference the card payment is not announced.
        QCOMPARE(ready.count(), 1);

        form.nextTerminal();
        QCOMPARE(form.currentTerminal()->id(), 3);
        // From terminal 3, the last of the two listed, the selection goes back to the first.
        form.nextTerminal();
        QCOMPARE(bank->currentIndex(), 0);
        QComboBox *kind = box(form, "placanjeComboBox");
        // Starting from the last kind, whatever the number of kinds, one step must lead to the
        // first.
        kind->setCurrentIndex(kind->count() - 1);
        form.nextPayment();
        QCOMPARE(kind->currentIndex(), 0);
    }

    // Only the capital B blocks a subject; the comparison is case-sensitive, so "b" is accepted.
    void guarantor_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("taken");
        QTest::newRow("blocked") << "B" << false;
        QTest::newRow("lower-case b") << "b" << true;
    }
    void guarantor()
    {
        QFETCH(QString, status);
        QFETCH(bool, taken);
        Subject subject;
        subject.setId(7);
        subject.setName(QStringLiteral("Jemac"));
        subject.setValue(QStringLiteral("status"), status);
        // The runner answers in place of the picker dialog, so no window opens. The first value of
        // a Choice says whether the dialog was accepted, the second is the chosen subject.
        SubjectPicker::setRunner([&subject] { return SubjectPicker::Choice{true, &subject}; });
        SelectPaymentTypeForm form;
        LogCapture log;
        form.selectGuarantor();
        // A blocked subject is not kept, its name is not shown, and the refusal is logged as
        // critical. An accepted one gives the opposite on all three.
        QCOMPARE(form.guarantor() == &subject, taken);
        QCOMPARE(edit(form, "guarantor")->text(), taken ? QStringLiteral("Jemac") : QString());
        QCOMPARE(log.contains(QtCriticalMsg, QStringLiteral(" nema odobrenu prodaju")), !taken);
        // The rest needs a guarantor in the form, which the blocked row does not have.
        if (!taken)
            return;

        // The guarantor goes with the payment.
        std::unique_ptr<Document> document(unpaidSale());
        form.setDocument(document.get());
        box(form, "placanjeComboBox")->setCurrentIndex(0);
        QVERIFY(form.addPayment());
        // The id of the subject, 7, is written to the payment itself, so it is there when the
        // document is saved.
        QCOMPARE(document->documentPaymentModel()->at(0)->value(QStringLiteral("guarantor_id")).toInt(), 7);

        // Cancelled: nothing changes; accepted with none: cleared.
        SubjectPicker::setRunner([] { return SubjectPicker::Choice{false, nullptr}; });
        form.selectGuarantor();
        QCOMPARE(form.guarantor(), &subject);
        SubjectPicker::setRunner([] { return SubjectPicker::Choice{true, nullptr}; });
        form.selectGuarantor();
        QCOMPARE(form.guarantor(), nullptr);
    }

    // Each row breaks a single condition and leaves the others satisfied, so the message shows
    // which check refused the payment.
    void refusals_data()
    {
        QTest::addColumn<QString>("received");
        QTest::addColumn<int>("kindRow");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("zero") << "0" << 0 << "open" << "Uplaćen iznos mora biti veći od 0";
        QTest::newRow("negative") << "-5" << 0 << "open" << "Uplaćen iznos mora biti veći od 0";
        // Text that is no number is treated like 0 and gets the same message.
        QTest::newRow("no number") << "abc" << 0 << "open" << "Uplaćen iznos mora biti veći od 0";
        // The amount is fine; it is the empty reference, required by the card kind, that stops the
        // payment.
        QTest::newRow("card without reference") << "5" << 1 << "open" << "Niste popunili sva polja";
        QTest::newRow("closed document") << "5" << 0 << "ok"
                                         << "on_addPayment_clicked Dokument je zaključen i ne može se mijenjati";
    }
    void refusals()
    {
        QFETCH(QString, received);
        QFETCH(int, kindRow);
        QFETCH(QString, status);
        QFETCH(QString, message);
        std::unique_ptr<Document> document(unpaidSale());
        // The status is changed only on the object in memory, before the form gets the document.
        document->setValue(QStringLiteral("status"), status);
        SelectPaymentTypeForm form;
        form.setDocument(document.get());
        box(form, "placanjeComboBox")->setCurrentIndex(kindRow);
        // Typed last, because setDocument() fills this field with the remainder and would
        // overwrite it.
        edit(form, "received")->setText(received);
        QSignalSpy changed(&form, &SelectPaymentTypeForm::paymentsChanged);
        LogCapture log;
        // Calls the slot by its name through the meta-object. The form lives in this thread, so
        // the call has finished before the log is read. If the slot were renamed nothing would be
        // logged, and the next check would fail.
        QMetaObject::invokeMethod(&form, "on_addPayment_clicked");
        QVERIFY2(log.contains(message), qPrintable(log.dump()));
        QCOMPARE(changed.count(), 0);
        // A refusal must leave no trace: no signal and no row in the document.
        QCOMPARE(document->documentPaymentModel()->rowCount(), 0);
    }

    // Setting the value it already has sends no second signal.
    void minimalOnce()
    {
        SelectPaymentTypeForm form;
        QSignalSpy changed(&form, &SelectPaymentTypeForm::minimalChanged);
        form.setMinimal(true);
        form.setMinimal(true);
        QCOMPARE(changed.count(), 1);
        QVERIFY(form.minimal());
    }

private:
    // Rebuilt in init() and released in cleanup(), so each run starts from the fixture's own data.
    QScopedPointer<DocumentFixture> m_db;
};

QTEST_MAIN(TestSelectPaymentType)
#include "tst_selectpaymenttype.moc"
