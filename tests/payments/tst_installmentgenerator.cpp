// The repayment plan panel: the suggested installment, plans by table, due
// and payment dates, refusals, and a new plan that replaces the stored one
// only when the document's save goes through (both engines).
#include "Document.h"
#include "DocumentFixture.h"
#include "DocumentPayment.h"
#include "DocumentPaymentModel.h"
#include "FixedClock.h"
#include "Installment.h"
#include "InstallmentGeneratorForm.h"
#include "InstallmentModel.h"
#include "LogCapture.h"
#include "PaymentTypeModel.h"
#include "PaymentsResources.h"

#include <QDateEdit>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A sale whose deferred part (payment type 3 carries the installment flag)
// is the given amount.
Document *deferredSale(double deferred)
{
    // Needs an open database fixture, since the payment type is looked up by its id. The caller
    // owns the returned document.
    Document *document = DocumentFixture::sale();
    auto *transfer = new DocumentPayment;
    transfer->setPaymentType(PaymentTypeModel::instance()->type(3));
    transfer->setPrice(deferred);
    transfer->setReceived(deferred);
    document->documentPaymentModel()->addRow(transfer);
    return document;
}

QLineEdit *edit(InstallmentGeneratorForm &form, const char *name)
{
    // Gives null for a name the form does not have, and the callers use the result unchecked.
    return form.findChild<QLineEdit *>(QLatin1String(name));
}

QStringList plan(Document *document, bool withDates = false)
{
    // Turns the document's installments into text, one entry per row. Two fixed decimals make the
    // amounts comparable without rounding noise from the doubles.
    QStringList result;
    InstallmentModel *model = document->installmentModel();
    for (int i = 0; i < model->rowCount(); ++i) {
        const Installment *row = model->at(i);
        QString text = QString::number(row->value(QStringLiteral("amount")).toDouble(), 'f', 2);
        // An unset date prints as empty text, so an unpaid row ends in a blank: "30.00 2026-03-31
        // ".
        if (withDates)
            text += QLatin1Char(' ') + row->value(QStringLiteral("due_date")).toDate().toString(Qt::ISODate)
                    + QLatin1Char(' ') + row->value(QStringLiteral("payment_date")).toDate().toString(Qt::ISODate);
        result << text;
    }
    return result;
}

} // namespace

// The tests that use a document open the database first and create the document and the form after
// it, so that these are destroyed while the database is still there.
class TestInstallmentGenerator : public QObject
{
    Q_OBJECT

private slots:
    void plans_data()
    {
        QTest::addColumn<double>("deferred");
        QTest::addColumn<QString>("count");
        // An empty amount means the suggested rate is left in place.
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QStringList>("expected");
        // True when the debt is used up before the requested number of installments, which the
        // form reports with a warning.
        QTest::addColumn<bool>("endsEarly");
        // 100 / 3 is rounded to 33.33, and the last installment takes what is left: 100 - 66.66 =
        // 33.34.
        QTest::newRow("thirds") << 100.0 << "3" << "" << "33.33" << QStringList{"33.33", "33.33", "33.34"} << false;
        // Rounding up works the other way: five times 16.67 is 83.35, so the last one is only
        // 16.65.
        QTest::newRow("sixths") << 100.0 << "6" << "" << "16.67"
                                << QStringList{"16.67", "16.67", "16.67", "16.67", "16.67", "16.65"} << false;
        // Two installments of 50 cover the 100, so the third is not made and the warning appears.
        QTest::newRow("larger rate") << 100.0 << "3" << "50" << "33.33" << QStringList{"50.00", "50.00"} << true;
        // The rate of 150 is cut to the 100 still owed. One installment of two is enough, so this
        // counts as ending early.
        QTest::newRow("rate over need") << 100.0 << "2" << "150" << "50.00" << QStringList{"100.00"} << true;
        // The only installment is also the last and takes the remaining 100, whatever rate was
        // typed. The requested count is reached, so there is no warning.
        QTest::newRow("one installment") << 100.0 << "1" << "150" << "100.00" << QStringList{"100.00"} << false;
        // A zero rate pays nothing off until the last installment, which takes the whole 100.
        QTest::newRow("rate of zero") << 100.0 << "3" << "0" << "33.33" << QStringList{"0.00", "0.00", "100.00"}
                                      << false;
        // A negative amount is split by the same rule with the sign kept: -100 + 66.66 = -33.34.
        QTest::newRow("storno") << -100.0 << "3" << "" << "-33.33" << QStringList{"-33.33", "-33.33", "-33.34"}
                                << false;
        // With no debt there are no rows, and the debt counts as paid before the first
        // installment, hence the warning.
        QTest::newRow("nothing deferred") << 0.0 << "3" << "" << "0.00" << QStringList() << true;
    }
    void plans()
    {
        QFETCH(double, deferred);
        QFETCH(QString, count);
        QFETCH(QString, amount);
        QFETCH(QString, suggested);
        QFETCH(QStringList, expected);
        QFETCH(bool, endsEarly);
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        std::unique_ptr<Document> document(deferredSale(deferred));
        InstallmentGeneratorForm form;
        form.setCurrentDocument(document.get());
        // Six is the count offered for a document that has no plan yet.
        QCOMPARE(edit(form, "count")->text(), QStringLiteral("6"));
        // A new count recalculates the suggested rate, so the test's own rate is typed only
        // afterwards; otherwise it would be overwritten.
        edit(form, "count")->setText(count);
        QCOMPARE(edit(form, "installmentNeed")->text(), QString::number(deferred, 'f', 2));
        QCOMPARE(edit(form, "amount")->text(), suggested);
        if (!amount.isEmpty())
            edit(form, "amount")->setText(amount);

        // Spy and log start after the fields are filled, so that they see the generating alone.
        QSignalSpy changed(&form, &InstallmentGeneratorForm::installmentsChanged);
        LogCapture log;
        form.on_generate_clicked();
        // One signal for the whole plan and not one per row; it comes even when the plan has no
        // rows.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(plan(document.get()), expected);
        // Checked in both directions: a plan that uses all its installments must not give the
        // warning.
        QCOMPARE(log.contains(QtWarningMsg, QStringLiteral(" otplacen u ")), endsEarly);
        // Whenever a plan is made it adds up to the deferred amount.
        if (!expected.isEmpty())
            QCOMPARE(edit(form, "installmentSum")->text(), QString::number(deferred, 'f', 2));
    }

    void dueAndPaymentDates()
    {
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        // Set before the form is created, because the form's constructor takes its first due date
        // from the clock: one month after 28 February is 28 March.
        FixedClock clock(QDateTime(QDate(2026, 2, 28), QTime(9, 0)));
        std::unique_ptr<Document> document(deferredSale(90));
        InstallmentGeneratorForm form;
        QCOMPARE(form.findChild<QDateEdit *>(QStringLiteral("firstDate"))->date(), QDate(2026, 3, 28));
        form.setCurrentDocument(document.get());
        // The 31st shows that due dates are counted from the first date. February is cut to the
        // 28th, but March is the 31st again; a month added to 28 February would give 28 March.
        form.findChild<QDateEdit *>(QStringLiteral("firstDate"))->setDate(QDate(2026, 1, 31));
        edit(form, "count")->setText(QStringLiteral("3"));
        form.on_generate_clicked();
        // Due today or earlier counts as paid on its due date.
        QCOMPARE(plan(document.get(), true), (QStringList{"30.00 2026-01-31 2026-01-31", "30.00 2026-02-28 2026-02-28",
                                                          "30.00 2026-03-31 "}));

        // The count follows the plan the document has.
        InstallmentGeneratorForm again;
        // Typed before the document is set, to show that the document's three installments replace
        // it.
        edit(again, "count")->setText(QStringLiteral("9"));
        again.setCurrentDocument(document.get());
        QCOMPARE(edit(again, "count")->text(), QStringLiteral("3"));
    }

    void refusalsKeepThePlan_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("message");
        // The count of 3 is valid, so only the closed status can be the reason for the refusal.
        QTest::newRow("closed") << "ok" << "3" << "on_generate_clicked Dokument je zaključen i ne može se mijenjati";
        QTest::newRow("count 0") << "open" << "0" << "Broj rata mora biti najmanje 1";
        // Text that is no number is refused with the same message as 0.
        QTest::newRow("count no number") << "open" << "x" << "Broj rata mora biti najmanje 1";
    }
    void refusalsKeepThePlan()
    {
        QFETCH(QString, status);
        QFETCH(QString, count);
        QFETCH(QString, message);
        DocumentFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        std::unique_ptr<Document> document(deferredSale(100));
        InstallmentGeneratorForm form;
        form.setCurrentDocument(document.get());
        // A first plan is made while the document is still open, so that the refused attempt has
        // something it could destroy.
        edit(form, "count")->setText(QStringLiteral("2"));
        form.on_generate_clicked();
        QCOMPARE(plan(document.get()), (QStringList{"50.00", "50.00"}));

        document->setValue(QStringLiteral("status"), status);
        edit(form, "count")->setText(count);
        // Created after the first plan, whose signal must not be counted.
        QSignalSpy changed(&form, &InstallmentGeneratorForm::installmentsChanged);
        LogCapture log;
        form.on_generate_clicked();
        QVERIFY2(log.contains(QtCriticalMsg, message), qPrintable(log.dump()));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(plan(document.get()), (QStringList{"50.00", "50.00"}));
        // Clearing is a change too and must be refused on a closed document, with both
        // installments kept.
        if (status == QLatin1String("ok")) {
            form.clearInstallments();
            QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("clearInstallments Dokument je zaključen")));
            QCOMPARE(plan(document.get()).size(), 2);
        }
    }

    // The icons the payment panels name come with the library.
    void iconsAreBundled()
    {
        // A path beginning with ":" is found only when its resources are registered, so ensure()
        // comes before the loading. A missing file would give a null image.
        PaymentsResources::ensure();
        for (const char *path : {":/RES/euro.png", ":/RES/Plan.png", ":/RES/shield.png"}) {
            const QImage image{QString::fromLatin1(path)};
            QVERIFY2(!image.isNull(), path);
            QCOMPARE(image.size(), QSize(32, 32));
        }
    }

    void storedPlanReplacedOnlyBySave_data() { DbFixture::addEngineRows(); }
    void storedPlanReplacedOnlyBySave()
    {
        DOCUMENT_FIXTURE(db);
        std::unique_ptr<Document> document(deferredSale(100));
        InstallmentGeneratorForm form;
        form.setCurrentDocument(document.get());
        edit(form, "count")->setText(QStringLiteral("2"));
        form.on_generate_clicked();
        QVERIFY(document->dbSave());
        // Amounts are read as whole hundredths, so 50.00 is the text "5000" on both engines. The
        // %1 takes the engine's own way of writing a whole number.
        const QString amounts = QStringLiteral("SELECT %1 FROM installment ORDER BY id").arg(db.master().whole("amount * 100"));
        QCOMPARE(db.cli(amounts), (QStringList{"5000", "5000"}));

        // A new plan whose save fails leaves the stored plan in the table.
        if (db.isSqlite())
            QVERIFY(db.execOne("CREATE TRIGGER plan_fails BEFORE INSERT ON installment "
                               "BEGIN SELECT RAISE(ABORT, 'rata odbijena'); END"));
        else
            QVERIFY(db.execOne("CREATE TRIGGER plan_fails BEFORE INSERT ON installment FOR EACH ROW "
                               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'rata odbijena'"));
        // The trigger refuses every insert, but a plan of four can still be generated, as that
        // changes the document and not the table.
        edit(form, "count")->setText(QStringLiteral("4"));
        form.on_generate_clicked();
        QCOMPARE(plan(document.get()).size(), 4);
        {
            // The block limits the quiet capture to the one save that is expected to fail.
            LogCapture quiet;
            quiet.setQuiet(true);
            QVERIFY(!document->dbSave());
        }
        // The old rows are unchanged, so whatever the failed save had begun was undone as a whole.
        QCOMPARE(db.cli(amounts), (QStringList{"5000", "5000"}));

        QVERIFY(db.exec("DROP TRIGGER plan_fails"));
        // The plan is not generated again: the document still holds its four rows after the
        // failure, and the same save now stores them.
        QVERIFY(document->dbSave());
        QCOMPARE(db.cli(amounts), (QStringList{"2500", "2500", "2500", "2500"}));

        // Clearing is saved the same way.
        form.clearInstallments();
        // Clearing only marks the document as modified. The four stored rows stay in the table
        // until dbSave() removes them.
        QVERIFY(document->isModified());
        QCOMPARE(db.cli("SELECT COUNT(*) FROM installment"), QStringList{"4"});
        QVERIFY(document->dbSave());
        QCOMPARE(db.cli("SELECT COUNT(*) FROM installment"), QStringList{"0"});
    }
};

QTEST_MAIN(TestInstallmentGenerator)
#include "tst_installmentgenerator.moc"
