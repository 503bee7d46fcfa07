// The payments panel over a document of 17.10: change and part payments,
// payments that follow later changes of the lines, kinds that give no
// change or cannot be combined, reference formats, negative cash, the
// question on a far too large amount, typing slips (each refusal reaches
// the screen), deleting, and a closed document that takes no payment.
#include "DialogAnswerer.h"
#include "Document.h"
#include "DocumentFixture.h"
#include "DocumentItemModel.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "LogCapture.h"
#include "LogOnly.h"
#include "PaymentType.h"
#include "PaymentsForm.h"
#include "TimeSource.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Kinds beside the fixture's: cash gives change, 5 a card with a reference,
// 6 a voucher, 7 a transfer that stands alone.
const char *kinds =
    "UPDATE payment_type SET `change` = 1 WHERE id = 1;"
    "INSERT INTO payment_type (id, name, fiscal_id, reference, `change`) VALUES (5, 'Kartica ref', 3, 1, 0);"
    "INSERT INTO payment_type (id, name, fiscal_id, reference, `change`) VALUES (6, 'Vaucer', 5, 1, 0);"
    "INSERT INTO payment_type (id, name, fiscal_id, sole, `change`) VALUES (7, 'Virman samo', 4, 1, 0)";

struct Sale
{
    QScopedPointer<Document> document;
    QScopedPointer<PaymentsForm> form;

    Sale()
        : document(new Document)
        , form(new PaymentsForm)
    {
        document->documentItemModel()->merge(LinesFixture::line(2, 2));
        document->documentItemModel()->merge(LinesFixture::line(1, 1));
        form->setDocument(document.data());
        form->show();
    }
    ~Sale() { form.reset(); }

    // Chooses the kind with this id and types the amount.
    bool pay(int kindId, const QString &amount, const QString &reference = QString())
    {
        QComboBox *list = form->findChild<QComboBox *>("placanjeComboBox");
        for (int row = 0; row < list->count(); ++row) {
            if (list->model()->index(row, 0).data().toInt() == kindId)
                list->setCurrentIndex(row);
        }
        form->findChild<QLineEdit *>("reference")->setText(reference);
        form->findChild<QLineEdit *>("received")->setText(amount);
        return form->addPayment();
    }
    DocumentPaymentModel *payments() const { return document->documentPaymentModel(); }
    QString received() const { return form->findChild<QLineEdit *>("received")->text(); }
};

} // namespace

class TestPaymentsPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DialogAnswerer::instance()->setRejectUnanswered(true); }

    void changeAndPartPayments()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(kinds));
        Sale sale;
        QCOMPARE(sale.received(), QStringLiteral("17.10"));

        // A part payment, then the rest with change, summed into one cash row.
        QVERIFY(sale.pay(1, "4"));
        QCOMPARE(sale.payments()->rowCount(), 1);
        QCOMPARE(sale.payments()->at(0)->received(), 4.0);
        QCOMPARE(sale.payments()->at(0)->price(), 4.0);
        QCOMPARE(sale.received(), QStringLiteral("13.10"));
        QVERIFY(sale.pay(1, "20"));
        QCOMPARE(sale.payments()->rowCount(), 1);
        QCOMPARE(sale.payments()->at(0)->received(), 24.0);
        QVERIFY(qAbs(sale.payments()->at(0)->price() - 17.10) < 1e-9);
        QCOMPARE(sale.received(), QStringLiteral("0.00"));
    }

    void refusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("told"); // on the screen, when other than the log
        QTest::newRow("no change for a transfer") << 3 << "20" << "" << false
                                                  << "Za ovu vrstu plaćanja nije dozvoljen kusur" << "";
        QTest::newRow("half a cent is no change") << 3 << "17.105" << "" << true << "" << "";
        QTest::newRow("typing slip is no zero") << 1 << "12a" << "" << false << "Neispravan iznos plaćanja" << "";
        QTest::newRow("empty amount") << 1 << "" << "" << false << "Neispravan iznos plaćanja" << "";
        QTest::newRow("card, four digits inside") << 5 << "17.10" << "ab1234" << true << "" << "";
        QTest::newRow("card, five digits") << 5 << "17.10" << "12345" << true << "" << "";
        // The pattern stays in the log; the cashier reads what to type.
        QTest::newRow("card, three digits") << 5 << "17.10" << "123" << false
                                            << "Nije zadovoljen format reference [0-9]{4}"
                                            << "Plaćanje nije spremno: Unesite posljednje 4 cifre kartice";
        QTest::newRow("card, none") << 5 << "17.10" << "" << false << "Nije zadovoljen format reference [0-9]{4}"
                                    << "Plaćanje nije spremno: Unesite posljednje 4 cifre kartice";
        QTest::newRow("voucher") << 6 << "17.10" << "1-2345-12345678" << true << "" << "";
        QTest::newRow("voucher from 0") << 6 << "17.10" << "0-2345-12345678" << false
                                        << "Nije zadovoljen format reference [1-9][0-9]{0,7}-[0-9]{4}-[0-9]{8}"
                                        << "Plaćanje nije spremno: Unesite broj vaučera u obliku x-xxxx-xxxxxxxx";
        QTest::newRow("below a hundredfold, no question") << 1 << "1700.00" << "" << true << "" << "";
        QTest::newRow("negative cash on a sale") << 1 << "-5" << "" << false
                                                 << "Negativno plaćanje gotovinom je dozvoljeno samo na refundaciji"
                                                 << "";
    }
    void refusals()
    {
        QFETCH(int, kind);
        QFETCH(QString, amount);
        QFETCH(QString, reference);
        QFETCH(bool, added);
        QFETCH(QString, log);
        QFETCH(QString, told);
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(kinds));
        Sale sale;
        LogCapture capture;
        QSignalSpy refused(sale.form.data(), &PaymentsForm::refused);
        QCOMPARE(sale.pay(kind, amount, reference), added);
        QCOMPARE(sale.payments()->rowCount(), added ? 1 : 0);
        if (!log.isEmpty())
            QVERIFY2(capture.contains(log), qPrintable(capture.dump()));
        // The reference's pattern is a critical line for the log alone.
        if (log.startsWith("Nije zadovoljen format reference"))
            QVERIFY2(capture.count(logOnly().categoryName(), QtCriticalMsg, log), qPrintable(capture.dump()));
        // A refusal is handed on to the screen, with its reason; no pattern
        // of a reference reaches it.
        QCOMPARE(refused.isEmpty(), added);
        if (!added) {
            const QString shown = refused.last().at(0).toString();
            QVERIFY2(shown.startsWith(told.isEmpty() ? log : told), qPrintable(shown));
            QVERIFY2(!shown.contains("[0-9]"), qPrintable(shown));
        }
        if (added && !reference.isEmpty())
            QCOMPARE(sale.payments()->at(0)->reference(), reference);
    }

    // After a payment the lines change: cash handed over stays what it was,
    // what it pays and the change follow the total; a card keeps its amount.
    void paymentsFollowLines()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(kinds));
        Sale sale;
        sale.document->setTypeId(1);
        DocumentItemModel *lines = sale.document->documentItemModel();
        QVERIFY(sale.pay(1, "100"));
        DocumentPayment *cash = sale.payments()->at(0);
        QCOMPARE(cash->received(), 100.0);
        QVERIFY(qAbs(cash->price() - 17.10) < 1e-9);
        QVERIFY(sale.document->isValid());

        // Down to 1.50 ...
        lines->setItemQuantity(0.6, 0); // Hljeb 0.6 x 2.50
        lines->setItemPrice(0.0, 1);    // Kafa for nothing
        QCOMPARE(sale.document->total(), 1.5);
        QVERIFY(qAbs(cash->price() - 1.5) < 1e-9);
        QVERIFY(qAbs(cash->change() - 98.5) < 1e-9);
        QCOMPARE(cash->received(), 100.0);
        QVERIFY2(sale.document->isValid(), qPrintable(sale.document->notReadyReason()));
        sale.form->repaintData();
        QCOMPARE(sale.received(), QStringLiteral("0.00"));

        // ... and up beyond what was handed over: the rest is to pay.
        lines->setItemQuantity(60, 0); // 150.00
        QVERIFY(qAbs(cash->price() - 100) < 1e-9);
        QVERIFY(qAbs(cash->change()) < 1e-9);
        QVERIFY(!sale.document->isValid());
        QCOMPARE(sale.document->notReadyReason(), QStringLiteral("Nije uplaćen cijeli iznos, preostalo je 50.00"));
        sale.form->repaintData();
        QCOMPARE(sale.received(), QStringLiteral("50.00"));

        // A card pays the rest; when the lines drop, the card keeps its
        // amount and the cash gives the difference back.
        QVERIFY(sale.pay(2, "50"));
        lines->setItemQuantity(24, 0); // 60.00
        DocumentPayment *card = sale.payments()->at(1);
        QCOMPARE(card->price(), 50.0);
        QVERIFY(qAbs(cash->price() - 10) < 1e-9);
        QVERIFY(qAbs(cash->change() - 90) < 1e-9);
        QVERIFY(sale.document->isValid());
        // Deleting the card lets the cash pay what it can again.
        sale.form->findChild<QTableView *>("payments")->selectRow(1);
        QMetaObject::invokeMethod(sale.form.data(), "deleteSelected");
        QCOMPARE(sale.payments()->rowCount(), 1);
        QVERIFY(qAbs(cash->price() - 60) < 1e-9);
        QVERIFY(qAbs(cash->change() - 40) < 1e-9);
        // What follows the lines is stored with the document.
        QVERIFY(sale.document->dbSave());
        QCOMPARE(db.cli(QStringLiteral("SELECT received, price FROM payment")), QStringList{"100.0|60.0"});
    }

    // A refund pays negative cash; a sale does not.
    void negativeCashOnRefund()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(kinds));
        Document refund;
        refund.documentItemModel()->merge(LinesFixture::line(2, -2));
        PaymentsForm form;
        form.setDocument(&refund);
        QCOMPARE(form.findChild<QLineEdit *>("received")->text(), QStringLiteral("-5.00"));
        form.reset();
        QVERIFY(form.addPayment());
        QCOMPARE(refund.documentPaymentModel()->at(0)->price(), -5.0);
        form.setDocument(nullptr);
    }

    void tooLargeAmountAsks()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(kinds));
        Sale sale;
        DialogAnswerer::instance()->answer("Potvrda iznosa", "Odustani");
        QVERIFY(!sale.pay(1, "1710.01"));
        QCOMPARE(DialogAnswerer::instance()->answered().last(), QStringLiteral("Potvrda iznosa"));
        QCOMPARE(sale.payments()->rowCount(), 0);
        DialogAnswerer::instance()->answer("Potvrda iznosa", "Potvrdi plaćanje");
        QVERIFY(sale.pay(1, "1710.01"));
        QCOMPARE(sale.payments()->rowCount(), 1);
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
    }

    void soleKinds()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(kinds));
        {
            Sale sale;
            QVERIFY(sale.pay(1, "5"));
            LogCapture log;
            QVERIFY(!sale.pay(7, "5"));
            QVERIFY(log.contains(QtCriticalMsg, "Odabrano plaćanje se ne može kombinovati"));
        }
        Sale sale;
        QVERIFY(sale.pay(7, "17.10"));
        LogCapture log;
        QVERIFY(!sale.pay(1, "1"));
        QVERIFY(log.contains(QtCriticalMsg, "Na dokumentu već postoji plaćanje koje se ne može kombinovati"));
    }

    void deletingAndClosedDocument()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(kinds));
        Sale sale;
        QVERIFY(sale.pay(1, "5"));
        QVERIFY(sale.pay(3, "2"));
        QCOMPARE(sale.payments()->rowCount(), 2);
        QTableView *table = sale.form->findChild<QTableView *>("payments");
        table->clearSelection();
        {
            LogCapture log;
            QSignalSpy changed(sale.form.data(), &PaymentsForm::paymentsChanged);
            QSignalSpy refused(sale.form.data(), &PaymentsForm::refused);
            QMetaObject::invokeMethod(sale.form.data(), "deleteSelected");
            QVERIFY(log.contains(QtWarningMsg, "Nije odabrano placanje za brisanje"));
            QCOMPARE(changed.count(), 0);
            // The sales screen shows what the panel refuses.
            QCOMPARE(refused.count(), 1);
            QCOMPARE(refused.first().first().toString(), QStringLiteral("Nije odabrano plaćanje za brisanje"));
        }
        table->selectRow(0);
        QMetaObject::invokeMethod(sale.form.data(), "deleteSelected");
        QCOMPARE(sale.payments()->rowCount(), 1);
        QCOMPARE(sale.payments()->at(0)->type(), 4);

        sale.document->setStatus("ok");
        LogCapture log;
        sale.form->findChild<QLineEdit *>("received")->setText("1");
        sale.form->findChild<QToolButton *>("addPayment")->click();
        // Critical lines for the log alone: the cashier reads the reason
        // where the panel shows it, not the operation on the status bar.
        const char *logOnlyLines = logOnly().categoryName();
        QCOMPARE(log.count(logOnlyLines, QtCriticalMsg, "on_addPayment_clicked Dokument je zaključen i ne može se mijenjati"), 1);
        sale.form->deleteAll();
        QCOMPARE(log.count(logOnlyLines, QtCriticalMsg, "deleteSelected Dokument je zaključen i ne može se mijenjati"), 1);
        QCOMPARE(sale.payments()->rowCount(), 1);
    }

    // F8 paid the sale exactly, then the note the customer handed over is
    // typed (with a decimal comma or a point): the cash row takes the new
    // amount instead of adding it, and the change follows. Delete on a
    // chosen row removes it.
    void cashTypedAgainReplaces()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(kinds));
        Sale sale;
        sale.form->payDefaultCash();
        QCOMPARE(sale.received(), QStringLiteral("0.00"));
        for (const auto &typed : {qMakePair(QStringLiteral("20,50"), 20.5), qMakePair(QStringLiteral("50"), 50.0)}) {
            QVERIFY2(sale.pay(1, typed.first), qPrintable(typed.first));
            QCOMPARE(sale.payments()->rowCount(), 1);
            QCOMPARE(sale.payments()->at(0)->received(), typed.second);
            QVERIFY(qAbs(sale.payments()->at(0)->price() - 17.10) < 1e-9);
        }
        // Nothing typed (0.00 on a paid sale) takes nothing away.
        sale.form->payDefaultCash();
        QCOMPARE(sale.payments()->at(0)->received(), 50.0);

        QTableView *table = sale.form->findChild<QTableView *>("payments");
        table->selectRow(0);
        QTest::keyClick(table, Qt::Key_Delete);
        QCOMPARE(sale.payments()->rowCount(), 0);
        QCOMPARE(sale.received(), QStringLiteral("17.10"));
    }

    // A payment falls due when it is made (or on the day chosen for a kind
    // with a due date), not when the panel was built.
    void dueDateIsThePaymentsOwn()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(kinds));
        const QDateTime built(QDate(2026, 3, 1), QTime(8, 0));
        TimeSource::setNow(built);
        const auto resetClock = qScopeGuard([] { TimeSource::setNow(QDateTime()); });
        Sale sale;
        const QDateTime paid = built.addSecs(3 * 3600 + 17 * 60);
        TimeSource::setNow(paid);
        QVERIFY(sale.pay(3, "5"));
        QCOMPARE(sale.payments()->at(0)->dueDate().toSecsSinceEpoch(), paid.toSecsSinceEpoch());
        TimeSource::setNow(paid.addSecs(600));
        sale.form->setDueDays(10);
        QVERIFY(sale.pay(1, "12.10"));
        QCOMPARE(sale.payments()->at(1)->dueDate().date(), paid.date().addDays(10));
    }

    void shortcutsChooseKinds()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Sale sale;
        QComboBox *list = sale.form->findChild<QComboBox *>("placanjeComboBox");
        sale.form->setFirstDebit();
        QCOMPARE(list->currentIndex(), 2);
        sale.form->reset();
        QCOMPARE(sale.form->currentType()->id(), 1);
        list->setCurrentIndex(list->count() - 1);
        sale.form->nextPayment();
        QCOMPARE(list->currentIndex(), 0);
        sale.form->payDefaultCash();
        QCOMPARE(sale.payments()->rowCount(), 1);
        QVERIFY(qAbs(sale.payments()->at(0)->price() - 17.10) < 1e-9);
    }
};

QTEST_MAIN(TestPaymentsPanel)
#include "tst_paymentspanel.moc"
