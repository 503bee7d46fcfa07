// The small back-office windows offscreen: the fiscal period dialog (what
// it proposes, what it records, amounts with a decimal comma), the item
// card's query, the document browser and the payment wizard's pages.
#include "DialogAnswerer.h"
#include "DocumentForm.h"
#include "FakeCore.h"
#include "FiscalClosureForm.h"
#include "ItemHistoryForm.h"
#include "LogCapture.h"
#include "MasterFixture.h"
#include "NumpadLineEdit.h"
#include "PaymentWizardForm.h"
#include "PaymentsFixture.h"
#include "SalesData.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDataWidgetMapper>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace SalesData;

namespace {
QString text(QWidget *form, const char *name)
{
    if (auto *label = form->findChild<QLabel *>(QLatin1String(name)))
        return label->text();
    if (auto *edit = form->findChild<QLineEdit *>(QLatin1String(name)))
        return edit->text();
    return QStringLiteral("<none>");
}

// The button must exist, since the result of findChild is used unchecked. click() runs the
// connected slots before it returns, including a modal box they open.
void click(QWidget *form, const char *name)
{
    form->findChild<QAbstractButton *>(QLatin1String(name))->click();
}

// Values are sorted as strings, which makes the result independent of the view's order, but puts
// "10" before "2". Expected lists must be written in that order.
QStringList column(QTableView *view, int column)
{
    QStringList values;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        values << view->model()->index(row, column).data().toString();
    values.sort();
    return values;
}
} // namespace

// Each test opens its own database fixture and fills it before it builds a form, because the forms
// read their data from there. Widgets are found by object name, so renaming one in a form breaks
// the tests that look for it.
class TestBackofficeForms : public QObject
{
    Q_OBJECT

private slots:
    // The period column selects what is on record: a null string means no period, "closed" a
    // period with a closing time, and "NULL" is put into the SQL as it stands, leaving the period
    // open.
    void periodDialog_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("deposit");
        QTest::addColumn<QString>("withdraw");
        QTest::addColumn<QString>("redLabel");
        for (int engine : {int(DbFixture::Sqlite), int(DbFixture::Mysql)}) {
            const QByteArray name = engine == DbFixture::Sqlite ? "sqlite " : "mysql ";
            QTest::newRow(name + "none") << engine << QString() << "startTab" << "0.00" << "" << "";
            // The proposed 545.50 agrees with the row inserted by the test: deposit 100 + total
            // 500.5 − withdrawal 5 − residual 50.
            QTest::newRow(name + "closed") << engine << "closed" << "startTab" << "100.00" << "545.50"
                                           << "withdrawInfo";
            QTest::newRow(name + "open") << engine << "NULL" << "stopTab" << "100.00" << "545.50" << "depositInfo";
        }
    }
    void periodDialog()
    {
        QFETCH(int, engine);
        QFETCH(QString, period);
        QFETCH(QString, tab);
        QFETCH(QString, deposit);
        QFETCH(QString, withdraw);
        QFETCH(QString, redLabel);
        // Checked inside the test and not while the rows are made, so the SQLite rows do not
        // depend on a MySQL server.
        if (engine == DbFixture::Mysql)
            REQUIRE_MYSQL();
        PaymentsFixture db{DbFixture::Engine(engine)};
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        // Leaves the row inserted below as the only period, or none at all for the "none" rows.
        QVERIFY(db.exec("DELETE FROM fiscal_closure"));
        // Times in the form the engine keeps them, from local ones.
        if (!period.isNull())
            QVERIFY(db.exec(QStringLiteral("INSERT INTO fiscal_closure (id, closure, deposit, total, withdrawal, "
                                           "residual, started_at, closed_at) VALUES (7, 'Z-12', 100, 500.5, 5, 50, "
                                           "%1, %2)")
                                .arg(db.storedLiteral(QDateTime(QDate(2026, 1, 15), QTime(7, 0))),
                                     period == "closed" ? db.storedLiteral(QDateTime(QDate(2026, 1, 15), QTime(20, 0)))
                                                        : period)));
        // The reset stands between writing the rows and building the form, so that the form starts
        // from the data of this row and not from what an earlier one loaded.
        PaymentsFixture::resetModels();
        FiscalClosureForm form;
        auto *tabs = form.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        // A closed or absent period opens on the start tab, an open one on the stop tab.
        QCOMPARE(tabs->currentWidget()->objectName(), tab);
        QCOMPARE(text(&form, "inDeposit"), deposit);
        QCOMPARE(text(&form, "inWithdraw"), withdraw);
        // Tab 1 is usable only when some period is on record, whether open or closed.
        QCOMPARE(tabs->isTabEnabled(1), !period.isNull());
        if (!redLabel.isEmpty())
            QVERIFY(form.findChild<QLabel *>(redLabel)->styleSheet().contains(QStringLiteral("red")));
        if (!period.isNull()) {
            QCOMPARE(text(&form, "id"), QStringLiteral("7"));
            QCOMPARE(text(&form, "closure"), QStringLiteral("Z-12"));
            QCOMPARE(text(&form, "total"), QStringLiteral("500.50"));
            // The time went in as local 07:00 through storedLiteral() and has to be shown as 07:00
            // again on both engines.
            QCOMPARE(text(&form, "started_at"), QStringLiteral("2026-01-15 07:00:00"));
        } else {
            // With no period the id shows a dash, not an empty text or 0.
            QCOMPARE(text(&form, "id"), QStringLiteral("-"));
        }
    }

    // The blocks form one sequence. From the second on they share one FakeCore, whose deposits and
    // withdrawals grow from block to block, so moving or dropping a block changes the lists
    // expected later. Each block has its own form, since an accepted one is finished.
    void periodChoice()
    {
        PaymentsFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY(db.exec("DELETE FROM fiscal_closure"));
        PaymentsFixture::resetModels();
        {
            // Without a till to record it the window says so and stays open.
            FiscalClosureForm form;
            click(&form, "start");
            // 0 is the result of a dialog that has not been accepted; the form was never closed.
            QCOMPARE(form.result(), 0);
            QCOMPARE(text(&form, "error"), QStringLiteral("Nije pronadjeno prodajno mjesto za uplatu/isplatu"));
            // isVisibleTo() is used because the form itself is not shown, so isVisible() would be
            // false for each of its children.
            QVERIFY(form.findChild<QLabel *>(QStringLiteral("error"))->isVisibleTo(&form));
        }
        // Created only now, as the block above needs the state in which no till exists.
        FakeCore core;
        {
            // Beginning with 0.00 while the amount is 0 changes only the
            // direction; recorded, the window closes.
            FiscalClosureForm form;
            // Both spies are attached before the click, or the signals it sends would be lost.
            QSignalSpy amount(&form, &FiscalClosureForm::amountChanged);
            QSignalSpy direction(&form, &FiscalClosureForm::directionChanged);
            click(&form, "start");
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QCOMPARE(direction.size(), 1);
            QCOMPARE(amount.size(), 0);
            QCOMPARE(form.direction(), 1);
            QCOMPARE(core.deposits, QList<double>{0});
        }
        // With a period on record the withdrawal tab can be used.
        QVERIFY(db.exec("INSERT INTO fiscal_closure (id, deposit, total, started_at) VALUES (3, 10, 0, "
                        "'2026-01-15 07:00:00')"));
        // The period was inserted behind the models' back; the reset makes the next form read it.
        PaymentsFixture::resetModels();
        {
            // A decimal comma is a decimal point.
            FiscalClosureForm form;
            form.findChild<NumpadLineEdit *>(QStringLiteral("inWithdraw"))->setText(QStringLiteral("12,5"));
            click(&form, "stop");
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QCOMPARE(form.amount(), 12.5);
            QCOMPARE(form.direction(), -1);
            QCOMPARE(core.withdrawals, QList<double>{12.5});
        }
        {
            // Letters are no amount: nothing is recorded, the dialog stays
            // and says why.
            FiscalClosureForm form;
            // Set up after the form is built, so that only messages from the entry and the click
            // are captured.
            LogCapture log;
            form.findChild<NumpadLineEdit *>(QStringLiteral("inDeposit"))->setText(QStringLiteral("12a"));
            click(&form, "start");
            QCOMPARE(form.result(), 0);
            // The direction stays at 0, neither 1 for a deposit nor -1 for a withdrawal, because
            // the amount is refused before a choice is made.
            QCOMPARE(form.direction(), 0);
            QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("Iznos nije ispravan broj")));
            QCOMPARE(text(&form, "error"), QStringLiteral("Iznos nije ispravan broj: 12a"));
            // Still the single 0.00 deposit from the earlier block.
            QCOMPARE(core.deposits.size(), 1);
        }
        {
            // What the till could not record keeps the window open with
            // its reason; a later success closes it.
            FiscalClosureForm form;
            // While this text is set the till refuses to record, and the form has to show the very
            // same text as its error.
            core.refusal = QStringLiteral("Greška fiskalizacije depozita:Papir");
            // While the device is asked the window says it waits.
            QString waiting;
            bool busy = false;
            // Called while the till is busy with the request, the only moment when the waiting
            // text and the busy cursor can be observed. Both are copied out here and compared
            // after the click has returned.
            core.whilePeriodChanges = [&] {
                waiting = text(&form, "error");
                busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
            };
            form.findChild<NumpadLineEdit *>(QStringLiteral("inDeposit"))->setText(QStringLiteral("40"));
            click(&form, "start");
            // The callback holds references to variables of this block while core lives on, so it
            // has to be removed before they go out of scope.
            core.whilePeriodChanges = nullptr;
            QCOMPARE(waiting, QStringLiteral("Početak dana: čeka se odgovor uređaja..."));
            QVERIFY(busy);
            // The busy cursor must be taken back after a refusal too, not only after a success.
            QVERIFY(!QApplication::overrideCursor());
            QCOMPARE(form.result(), 0);
            QCOMPARE(text(&form, "error"), core.refusal);
            core.refusal.clear();
            // The same form is used again without typing the amount anew, which shows that a
            // refusal keeps the entry.
            click(&form, "start");
            QCOMPARE(form.result(), int(QDialog::Accepted));
            // 40 was sent twice but appears once, as the refused attempt is not counted as a
            // deposit.
            QCOMPARE(core.deposits, (QList<double>{0, 40}));
        }
        // Recorded, but only once the device was asked again after it had
        // reported a failure: the cashier reads so in a box, and the window
        // closes as after any success. Pressed again, while the box shows
        // or after it, the window books nothing more.
        for (const bool start : {true, false}) {
            FiscalClosureForm form;
            const char *button = start ? "start" : "stop";
            core.notice = QString::fromUtf8(start ? "Depozit je registrovan nakon provjere uređaja"
                                                  : "Isplata je registrovana nakon provjere uređaja");
            form.findChild<NumpadLineEdit *>(QLatin1String(start ? "inDeposit" : "inWithdraw"))
                ->setText(QStringLiteral("45"));
            QString told;
            QString box;
            // The notice box is modal, so the click that opens it does not return until the box is
            // closed. The timer is therefore armed before the click, and its slot runs inside the
            // box's own event loop, where it reads the box, presses the form's button again and
            // then confirms.
            QTimer answer;
            answer.setSingleShot(true);
            connect(&answer, &QTimer::timeout, &form, [&] {
                // If no message box is showing, told and box stay empty and the comparisons below
                // fail.
                if (auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    told = shown->text();
                    box = shown->objectName();
                    click(&form, button);
                    shown->button(QMessageBox::Ok)->click();
                }
            });
            answer.start(0);
            // Of three presses in all, this one records the amount. The second comes from the
            // timer while the box is open, and the one on the next line reaches a form that is
            // already accepted.
            click(&form, button);
            click(&form, button);
            // Cleared so that the notice does not carry over into the next round.
            core.notice.clear();
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QCOMPARE(box, QStringLiteral("periodNotice"));
            QCOMPARE(told, QString::fromUtf8(start ? "Depozit je registrovan nakon provjere uređaja"
                                                   : "Isplata je registrovana nakon provjere uređaja"));
            QCOMPARE(form.direction(), start ? 1 : -1);
        }
        // 45 appears once in each list, although each button was pressed three times.
        QCOMPARE(core.deposits, (QList<double>{0, 40, 45}));
        QCOMPARE(core.withdrawals, (QList<double>{12.5, 45}));
        FiscalClosureForm form;
        QSignalSpy amount(&form, &FiscalClosureForm::amountChanged);
        form.setAmount(10);
        // The two values are different doubles, yet the second call must send no signal: amounts
        // are compared with a tolerance, so rounding noise is no change.
        form.setAmount(10 + 1e-13);
        QCOMPARE(amount.size(), 1);
    }

    void itemCard_data() { DbFixture::addEngineRows(); }
    // The period takes in its start and leaves out its end: document 1 at 2026-01-10 00:00 counts,
    // document 2 exactly one day later does not.
    void itemCard()
    {
        if (DbFixture::engineOfRow() == DbFixture::Mysql)
            REQUIRE_MYSQL();
        MasterFixture db(DbFixture::engineOfRow());
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY2(addMaster(db), qPrintable(db.error()));
        QVERIFY(db.exec("INSERT INTO item (id, code, name, price) VALUES (2, 'B2', 'Drugi', 5)"));
        const QDateTime t = day.addSecs(3600);
        // 1 at the start (store 10), 2 exactly at the end, 3 open, 4 store 11
        // as customer of store 10's document 5, 6 deleted.
        QVERIFY(addDocument(1, 1, "ok", 10, day) && addLine(1, 1.5, 10, 1, 14));
        QVERIFY(addDocument(2, 1, "ok", 10, day.addDays(1)) && addLine(2, 1, 10, 0, 10));
        QVERIFY(addDocument(3, 1, "open", 10, t) && addLine(3, 1, 10, 0, 10));
        QVERIFY(addDocument(4, 1, "ok", 11, t) && addLine(4, 2, 10, 0, 20));
        QVERIFY(addDocument(6, 1, "deleted", 10, t) && addLine(6, 1, 10, 0, 10));
        // Document 7 has a line of item 1 with quantity 0, which is not listed, and a line of item
        // 2, which is. It therefore appears once in the result.
        QVERIFY(addDocument(7, 1, "ok", 10, t) && addLine(7, 0, 10, 0, 0));
        QVERIFY(db.exec("INSERT INTO document_item (document_id, item_id, description, quantity, price, discount, "
                        "total) VALUES (7, 2, 'Drugi', 3, 5, 0, 15)"));

        ItemHistoryForm all(0);
        auto *view = all.findChild<QTableView *>(QStringLiteral("tableView"));
        // Nothing is read until "showHistory" is pressed, so the period can be set first.
        QCOMPARE(view->model()->rowCount(), 0);
        all.findChild<QDateTimeEdit *>(QStringLiteral("dtStart"))->setDateTime(day);
        all.findChild<QDateTimeEdit *>(QStringLiteral("dtEnd"))->setDateTime(day.addDays(1));
        click(&all, "showHistory");
        // Store 0 means every store, so document 4 of store 11 is in. Document 3 is open, 6 is
        // deleted and 2 lies on the end, so they are out.
        QCOMPARE(column(view, 0), (QStringList{"1", "4", "7"}));
        // The amount is what was charged: quantity × price less the discount.
        QCOMPARE(view->model()->index(0, 6).data().toDouble() + view->model()->index(1, 6).data().toDouble()
                     + view->model()->index(2, 6).data().toDouble(),
                 14.0 + 20 + 15);
        // Sorted by the amount from the view, as a program sorts its header:
        // the lines are read once per order asked for, over every line, and
        // "prikaži" reads them again in the order shown.
        QSignalSpy reads(view->model(), &QAbstractItemModel::modelReset);
        const auto firstAmount = [view] { return view->model()->index(0, 6).data().toDouble(); };
        view->sortByColumn(6, Qt::DescendingOrder);
        QCOMPARE(reads.size(), 1);
        // Amounts are 14, 20 and 15, so the largest comes first here and the smallest after the
        // ascending sort.
        QCOMPARE(firstAmount(), 20.0);
        view->sortByColumn(6, Qt::AscendingOrder);
        QCOMPARE(reads.size(), 2);
        QCOMPARE(firstAmount(), 14.0);
        click(&all, "showHistory");
        QCOMPARE(reads.size(), 3);
        // Pressing the button again must keep the ascending order and not fall back to the
        // unsorted one.
        QCOMPARE(firstAmount(), 14.0);

        ItemHistoryForm store(10);
        store.findChild<QDateTimeEdit *>(QStringLiteral("dtStart"))->setDateTime(day);
        store.findChild<QDateTimeEdit *>(QStringLiteral("dtEnd"))->setDateTime(day.addDays(1));
        store.setItem(1, QStringLiteral("Artikal"));
        click(&store, "showHistory");
        // Only document 1 passes both filters: 4 belongs to store 11, and the line of item 1 in
        // document 7 has quantity 0.
        QCOMPARE(column(store.findChild<QTableView *>(QStringLiteral("tableView")), 0), QStringList{"1"});
        QCOMPARE(text(&store, "item"), QStringLiteral("Artikal"));
        // Item 0 lifts the item filter, and the label then says that all items are shown.
        store.setItem(0, QString());
        QCOMPARE(text(&store, "item"), QStringLiteral("Svi artikli"));
    }

    // The browser reads the documents in pages: "next" steps on past the
    // first page to the last document, and a supplier whose name comes late
    // among many subjects is shown in its combo box.
    void documentBrowserReachesTheLast()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY2(addMaster(db), qPrintable(db.error()));
        // Makes 601 subjects with ids 100 to 700, in addition to the two stores. The supplier
        // looked for, 699, is next to last by id.
        QVERIFY(db.exec("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 700) "
                        "INSERT INTO subject (id, name) SELECT i, 'Kupac ' || i FROM n"));
        // Only document 600 has supplier 699. Each document gets customer 10, because one without
        // a customer would not be among the rows at all.
        QVERIFY(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                        "INSERT INTO document (id, type, customer_id, supplier_id, issue_date) SELECT i, 'invoice', "
                        "10, CASE WHEN i = 600 THEN 699 ELSE 11 END, '2026-01-10 10:00:00' FROM n"));
        DocumentForm form;
        auto *id = form.findChild<QLineEdit *>(QStringLiteral("id"));
        QCOMPARE(id->text(), QStringLiteral("1"));
        // 599 steps lead from 1 to 600. The upper bound ends the loop if "next" gets stuck on a
        // page border, and the comparison below then reports the id where it stopped.
        for (int step = 0; step < 600 && id->text() != QLatin1String("600"); ++step)
            click(&form, "next");
        QCOMPARE(id->text(), QStringLiteral("600"));
        QCOMPARE(form.findChild<QComboBox *>(QStringLiteral("supplier_id"))->currentText(), QStringLiteral("Kupac 699"));
        // On the last row "next" does nothing.
        click(&form, "next");
        QCOMPARE(id->text(), QStringLiteral("600"));
    }

    void documentBrowser()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY2(addMaster(db), qPrintable(db.error()));
        QVERIFY(db.exec("INSERT INTO document (id, type, customer_id, supplier_id, issue_date) VALUES"
                        " (1, 'invoice', 11, 10, '2026-01-10 10:00:00'), (2, 'estimate', 10, 11, '2026-01-11 10:00:00'),"
                        " (3, 'invoice', NULL, 10, '2026-01-12 10:00:00')"));
        DocumentForm form;
        auto *id = form.findChild<QLineEdit *>(QStringLiteral("id"));
        QCOMPARE(id->text(), QStringLiteral("1"));
        QCOMPARE(form.findChild<QComboBox *>(QStringLiteral("customer_id"))->currentText(), QStringLiteral("Radnja B"));
        click(&form, "previous");
        // On the first row "previous" does nothing, just as "next" does on the last.
        QCOMPARE(id->text(), QStringLiteral("1"));
        click(&form, "next");
        QCOMPARE(id->text(), QStringLiteral("2"));
        // Document 3 has no customer: it is not among the rows.
        click(&form, "next");
        QCOMPARE(id->text(), QStringLiteral("2"));
        form.findChild<QLineEdit *>(QStringLiteral("type"))->setText(QStringLiteral("izmijenjeno"));
        // submit() writes the edited text from the widgets into the model.
        form.mapper()->submit();
        // Going away and back makes the mapper fill the widget from the model again, so the text
        // seen is the one the model kept and not what was left in the edit.
        click(&form, "previous");
        click(&form, "next");
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("type"))->text(), QStringLiteral("izmijenjeno"));
        // The edit lives in the form's model only; the stored document still has its old type.
        QCOMPARE(db.cli("SELECT type FROM document WHERE id = 2"), QStringList{"estimate"});
    }

    void paymentWizard()
    {
        PaymentsFixture db(DbFixture::Sqlite);
        QVERIFY2(db.isValid(), qPrintable(db.error()));
        QVERIFY(db.exec("INSERT INTO payment_type (id, name, fiscal_id) VALUES (1, 'Gotovina', 0), (2, 'Kartica', 3);"
                        "INSERT INTO payment_terminal (id, name) VALUES (1, 'Banka A'), (2, 'Banka B'), (3, 'Banka C')"));
        PaymentsFixture::resetModels();
        PaymentWizardForm form;
        form.show();
        auto *stack = form.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
        QCOMPARE(stack->currentIndex(), 0);
        auto *types = form.findChild<QListView *>(QStringLiteral("type"));
        QVERIFY(types->model()->rowCount() > 0);
        // The list shows the second column of its model, since a list view would otherwise display
        // column 0.
        QCOMPARE(types->modelColumn(), 1);
        click(&form, "back");
        // "back" on the first page stays there.
        QCOMPARE(stack->currentIndex(), 0);
        click(&form, "next");
        QCOMPARE(stack->currentIndex(), 1);
        auto *terminals = form.findChild<QListView *>(QStringLiteral("terminal"));
        auto *reference = form.findChild<QLineEdit *>(QStringLiteral("reference"));
        // The keys go to the line edit throughout, although some of them are meant for the list of
        // terminals next to it. That lets a cashier pick a terminal without leaving the reference
        // field.
        QTest::keyClicks(reference, QStringLiteral("1234"));
        QCOMPARE(terminals->model()->rowCount(), 3);
        terminals->setCurrentIndex(terminals->model()->index(0, 1));
        // Down moves the terminal from row 0 to row 1 while the reference keeps the keyboard.
        QTest::keyClick(reference, Qt::Key_Down);
        QCOMPARE(terminals->currentIndex().row(), 1);
        // Begins here so that the message for Up cannot come from the keys sent before.
        LogCapture log;
        QTest::keyClick(reference, Qt::Key_Up);
        QVERIFY(log.contains(QStringLiteral("lineEdit -> Qt::Key_Up")));
        QTest::keyClick(reference, Qt::Key_Left);
        // Left belongs to the text: the cursor goes from 4, behind the last digit, to 3, and the
        // text is unchanged.
        QCOMPARE(reference->cursorPosition(), 3);
        QCOMPARE(reference->text(), QStringLiteral("1234"));
        // Return acts as "next" and leads to the last page, where a further "next" stays put.
        QTest::keyClick(reference, Qt::Key_Return);
        QCOMPARE(stack->currentIndex(), 2);
        click(&form, "next");
        QCOMPARE(stack->currentIndex(), 2);
    }
};

// Supplies main() with an application object, which widgets need. The moc file is included below
// because a class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestBackofficeForms)
#include "tst_backofficeforms.moc"
