// The fuel sale screen end to end: the imitated logger reports a
// dispensing, the controller makes it an order, the cashier picks it on
// the screen by its display and pays it with F8, and the point-of-sale
// core completes and fiscalizes the invoice. A refused completion leaves
// the order listed without the payment it tried; deleting takes the
// administrator's right and a confirmation.
#include "AdminRight.h"
#include "Document.h"
#include "DocumentPaymentModel.h"
#include "FixedClock.h"
#include "FuelDisplay.h"
#include "FuelSetup.h"
#include "FuelDisplayForm.h"
#include "FuelRig.h"
#include "LogCapture.h"
#include "ModalHelper.h"
#include "Object.h"
#include "OrderDocumentModel.h"
#include "PetrolForm.h"
#include "Subject.h"
#include "SubjectModel.h"
#include "SubjectSearchForm.h"
#include "TestFiscalizer.h"
#include "KomKonForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QDateTime periodDay(QDate(2026, 3, 1), QTime(10, 0));

// Finds the first action under the screen, at whatever depth, that carries the key, or null when
// none does. The tests trigger the result straight away, so the screen must have an action for
// each key they use.
QAction *actionWithShortcut(QWidget *screen, Qt::Key key)
{
    for (QAction *action : screen->findChildren<QAction *>()) {
        if (action->shortcut() == QKeySequence(key))
            return action;
    }
    return nullptr;
}

// Arms an answer for the next modal dialog and returns at once, so it must be called before the
// code that opens the dialog. The button is matched by its exact text, mnemonic sign included; if
// none matches, nothing is pressed here.
void answer(const QString &button)
{
    ModalHelper::onNextModal([button](QWidget *dialog) {
        for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
            if (b->text() == button)
                b->click();
        }
    });
}

// A dispensing of 10.00 taken as an order, and the screen with it as its
// current one (none when the rig or the order could not be made).
std::unique_ptr<PetrolForm> orderOnScreen(FuelRig &rig)
{
    if (!rig.isValid() || !rig.start(FuelRig::standardConfig()) || !rig.takeOrder(1000))
        return nullptr;
    auto screen = std::make_unique<PetrolForm>();
    screen->selectDocument(rig.lastOrder()->id());
    // No current order here means the selection did not take; callers test the pointer before they
    // use the screen.
    if (!screen->document)
        return nullptr;
    return screen;
}

} // namespace

class TestPetrolForm : public QObject
{
    Q_OBJECT

private slots:
    void dispensingToFiscalizedSale_data() { DbFixture::addEngineRows(); }
    void dispensingToFiscalizedSale()
    {
        if (DbFixture::engineOfRow() == DbFixture::Mysql)
            REQUIRE_MYSQL();
        FixedClock clock(periodDay);
        FuelRig rig(DbFixture::engineOfRow());
        QVERIFY2(rig.isValid(), qPrintable(rig.db.error()));
        QVERIFY(rig.start(FuelRig::standardConfig()));
        // The screen builds its displays from the controller registered as /fuel, so this has to
        // come before the screen is made.
        Object::registerObject("/fuel", rig.controller.get());
        PetrolForm screen;
        screen.setObjectName("gorivo");
        screen.show();
        QCOMPARE(screen.displayForms.size(), 1);

        rig.imitator.dispense({1, 2500, 100000});
        rig.cycles(2);
        QCOMPARE(rig.orderCount(), 1);
        Document *order = rig.lastOrder();
        // Id and total are noted now: payment takes the order off the list, and the pointer is not
        // used after that.
        const int id = order->id();
        const double total = order->total();
        QVERIFY(total > 0);

        // The display names the order; a click on it makes it current.
        QTest::qWait(3 * PetrolForm::refreshMs);
        // The wait above gives the display a few refreshes to learn the order's id; without it the
        // click might have no order to select.
        QTest::mouseClick(screen.displayForms.at(0), Qt::LeftButton);
        QCOMPARE(screen.document, order);

        // The first try finds no fiscalizer: refused, the order stays as
        // it was, without the payment.
        {
            LogCapture log;
            log.setQuiet(true);
            actionWithShortcut(&screen, Qt::Key_F8)->trigger();
            QVERIFY2(log.contains(QtWarningMsg, "Dokument nije završen"), qPrintable(log.dump()));
        }
        // A refused payment has to give input back, or the cashier could not press F8 again.
        QVERIFY(screen.isEnabled());
        QCOMPARE(rig.orderCount(), 1);
        // Type 11 is the order as dispensed; a completed sale has type 1, as checked below. Memory
        // and database are compared apart, since either could keep the half-done change alone.
        QCOMPARE(order->typeId(), 11);
        QCOMPARE(order->status(), QString("ok"));
        // A payment left here would be joined by the one from the next try, and the sale would end
        // up paid twice.
        QCOMPARE(order->documentPaymentModel()->rowCount(), 0);
        QCOMPARE(rig.db.cli(QString("SELECT type_id, status FROM document WHERE id = %1").arg(id)),
                 QStringList{"11|ok"});
        QCOMPARE(rig.db.cli("SELECT COUNT(*) FROM payment"), QStringList{"0"});

        // Paid again with a fiscalizer: completed once, paid once.
        TestFiscalizer fiscal;
        QCOMPARE(screen.document, order);
        actionWithShortcut(&screen, Qt::Key_F8)->trigger();
        QCOMPARE(rig.orderCount(), 0);
        QCOMPARE(screen.document, nullptr);
        QCOMPARE(fiscal.fiscalized, QList<int>{1}); // one invoice
        // Money is compared in hundredths to keep decimal formatting out of it: a total of 12.34
        // is expected as 1234. The first arg fills %1 with the sum, the second %2 with the id.
        const QStringList stored = rig.db.cli(QString(
            "SELECT d.type_id, d.status, %1, (SELECT COUNT(*) FROM payment p WHERE p.document_id = d.id) "
            "FROM document d WHERE d.id = %2").arg(rig.db.master().whole("(SELECT SUM(price) FROM payment p "
                                                                         "WHERE p.document_id = d.id) * 100"))
                                                .arg(id));
        QCOMPARE(stored, QStringList{QString("1|ok|%1|1").arg(qRound(total * 100))});
        QCOMPARE(rig.db.cli(QString("SELECT COUNT(*) FROM fiscal WHERE document_id = %1").arg(id)), QStringList{"1"});
    }

    // The fiscalizer answers the payment's completion only while a box
    // opened meanwhile is up: the order leaves the list and the screen takes
    // input again while the box still shows.
    void refreshedWhileABoxIsUp()
    {
        FixedClock clock(periodDay);
        FuelRig rig;
        const std::unique_ptr<PetrolForm> shown = orderOnScreen(rig);
        QVERIFY2(shown, qPrintable(rig.db.error()));
        PetrolForm &screen = *shown;
        TestFiscalizer fiscal;
        // Holds the completion open until answerNow is called, which lets the test put a box up in
        // between.
        fiscal.answerLater = true;
        bool answered = false;
        bool refreshedWhileUp = false;
        QTimer look;
        // The checks after trigger() need the payment settled by the time it returns, so the test
        // acts from a timer that fires meanwhile and waits for the fiscalizer to hold an answer.
        connect(&look, &QTimer::timeout, this, [&] {
            if (!fiscal.holding())
                return;
            // Stopped before the box opens: exec() below runs its own event loop, where this timer
            // would go on firing and could open a second box.
            look.stop();
            QMessageBox box(QMessageBox::Information, "Gorivo", "Provjera");
            QTimer poll;
            QElapsedTimer waited;
            waited.start();
            connect(&poll, &QTimer::timeout, &box, [&] {
                // The first tick answers, once; the later ones only look for the effect.
                if (!answered) {
                    answered = true;
                    fiscal.answerNow();
                }
                refreshedWhileUp = rig.orderCount() == 0 && screen.isEnabled() && !screen.document;
                // The ten second limit closes the box on failure too, so the test fails on
                // refreshedWhileUp instead of hanging.
                if (refreshedWhileUp || waited.elapsed() > 10000)
                    box.accept();
            });
            poll.start(20);
            box.exec();
        });
        look.start(10);
        actionWithShortcut(&screen, Qt::Key_F8)->trigger();
        // If the fiscalizer never held an answer the timer still runs; stopped here, it cannot
        // open a box later on.
        look.stop();
        QVERIFY(answered);
        QVERIFY(refreshedWhileUp);
        QCOMPARE(fiscal.fiscalized, QList<int>{1});
        QCOMPARE(rig.orderCount(), 0);
        QVERIFY(screen.isEnabled());
    }

    void paymentKeysWithoutCurrentOrder()
    {
        FixedClock clock(periodDay);
        FuelRig rig;
        QVERIFY2(rig.isValid(), qPrintable(rig.db.error()));
        TestFiscalizer fiscal;
        PetrolForm screen; // no controller registered: no displays
        QCOMPARE(screen.displayForms.size(), 0);
        // A wrong resource path gives an empty icon and no error, so the files are looked up by
        // name.
        for (const char *icon : {":/RES/petrol.png", ":/RES/Cards.png", ":/RES/Money.png", ":/RES/broom.png",
                                 ":/RES/Search.png"})
            QVERIFY2(QFile::exists(icon), icon);
        LogCapture log;
        log.setQuiet(true);
        for (Qt::Key key : {Qt::Key_F8, Qt::Key_F7, Qt::Key_F6})
            actionWithShortcut(&screen, key)->trigger();
        actionWithShortcut(&screen, Qt::Key_F3)->trigger();
        QVERIFY(log.contains(QtCriticalMsg, "Odaberite dokument prije očitavanja kartice"));
        QVERIFY(fiscal.fiscalized.isEmpty());
    }

    void transferNeedsCustomer()
    {
        FixedClock clock(periodDay);
        FuelRig rig;
        const std::unique_ptr<PetrolForm> shown = orderOnScreen(rig);
        QVERIFY2(shown, qPrintable(rig.db.error()));
        PetrolForm &screen = *shown;
        LogCapture log;
        log.setQuiet(true);
        // The order was taken without a customer, so F7 has to stop before it changes the type or
        // adds a payment.
        actionWithShortcut(&screen, Qt::Key_F7)->trigger();
        QVERIFY2(log.contains(QtCriticalMsg, "Niste odabrali kupca"), qPrintable(log.dump()));
        QCOMPARE(screen.document->typeId(), 11);
        QCOMPARE(screen.document->documentPaymentModel()->rowCount(), 0);
        QCOMPARE(rig.orderCount(), 1);
    }

    void deletingTakesRightAndConfirmation()
    {
        FuelRig rig;
        QVERIFY2(rig.isValid(), qPrintable(rig.db.error()));
        QVERIFY(rig.start(FuelRig::standardConfig()));
        rig.imitator.dispense({1, 1000, 100000});
        rig.imitator.dispense({1, 2000, 120000});
        rig.cycles(3);
        QCOMPARE(rig.orderCount(), 2);
        // The id, not the pointer, identifies the order after it is deleted.
        const int id = rig.core->orders()->at(0)->id();
        PetrolForm screen;
        screen.setObjectName("gorivo");
        screen.tableView->selectRow(0);
        QCOMPARE(screen.document->id(), id);

        {
            AdminRight::setGranted(false);
            LogCapture log;
            log.setQuiet(true);
            // No answer is armed, so the refusal has to come before any question is asked.
            screen.deleteRows();
            QVERIFY2(log.contains(QtCriticalMsg, "Brisanje dokumenta"), qPrintable(log.dump()));
            QVERIFY(!screen.deleteAction->isVisible());
        }
        QCOMPARE(rig.orderCount(), 2);

        AdminRight::setGranted(true);
        // The action follows the right while the screen is open, with no need to build it anew.
        QVERIFY(screen.deleteAction->isVisible());
        answer("Odustani");
        screen.deleteRows();
        QCOMPARE(rig.orderCount(), 2);

        answer(QString::fromUtf8("Obriši"));
        screen.deleteRows();
        // Taken back before the checks: a failing one leaves the test at once, and the right would
        // stay granted for the tests after it.
        AdminRight::setGranted(false);
        QCOMPARE(rig.orderCount(), 1);
        QVERIFY(rig.core->orders()->at(0)->id() != id);
        QVERIFY(screen.document != nullptr);
        // The remaining order becomes current by itself once the selected one is gone.
        QVERIFY(screen.document->id() != id);
        QCOMPARE(rig.db.cli(QString("SELECT status FROM document WHERE id = %1").arg(id)), QStringList{"deleted"});
        // The deleted order does not come back with a new core.
        rig.core->orders()->load(QStringLiteral("(type_id = 11 AND document_id is null)"));
        // The condition given to load names no status, so it is not what leaves the deleted order
        // out.
        QCOMPARE(rig.orderCount(), 1);
    }

    void customerFromSearch_data()
    {
        QTest::addColumn<QString>("status"); // of subject 2 "Kupac"; "-": the choice is cleared
        QTest::addColumn<int>("customer");   // afterwards; the order starts with customer 3
        QTest::addColumn<QString>("message");
        QTest::newRow("B refused") << "B" << 3 << "Kupac nema odobrenu prodaju, klijent nije izmijenjen";
        // A capital B anywhere in the status blocks the sale; the row with a small b shows that
        // case counts.
        QTest::newRow("B inside refused") << "aBc" << 3 << " nema odobrenu prodaju";
        QTest::newRow("small b accepted") << "b" << 2 << "Odabran klijent ";
        QTest::newRow("active accepted") << "aktivan" << 2 << "Odabran klijent ";
        QTest::newRow("empty accepted") << "" << 2 << "Odabran klijent ";
        QTest::newRow("choice cleared") << "-" << 0 << QString::fromUtf8("Poništen klijent");
    }

    void customerFromSearch()
    {
        QFETCH(QString, status);
        QFETCH(int, customer);
        QFETCH(QString, message);
        FuelRig rig;
        QVERIFY2(rig.isValid(), qPrintable(rig.db.error()));
        QVERIFY(rig.start(FuelRig::standardConfig()));
        QVERIFY(rig.takeOrder(1000));
        PetrolForm screen;
        screen.setObjectName("gorivo");
        screen.tableView->selectRow(0);
        QVERIFY(screen.document);
        // Customer 3 differs from the chosen 2 and from 0 for none, so a refused, an accepted and
        // a cleared choice each leave a different value.
        screen.document->setCustomerId(3);
        auto *subject = static_cast<Subject *>(SubjectModel::instance()->rowsById.value(2));
        QVERIFY(subject);
        subject->setValue("status", status);
        // Set up first because searchCustomer blocks in the dialog. The choice is put straight
        // into the dialog, past its search, and a null one stands for no customer.
        ModalHelper::onNextModal([&](QWidget *widget) {
            auto *dialog = qobject_cast<SubjectSearchForm *>(widget);
            QVERIFY(dialog);
            dialog->currentSubject = status == "-" ? nullptr : subject;
            dialog->accept();
        });
        LogCapture log;
        log.setQuiet(true);
        screen.searchCustomer();
        QVERIFY2(log.contains(message), qPrintable(log.dump()));
        QCOMPARE(screen.document->customerId(), customer);
        QCOMPARE(screen.customer->text(), screen.document->customerName());
        // No customer is stored as NULL, not as 0.
        const QString stored = customer ? QString::number(customer) : QString("NULL");
        QCOMPARE(rig.db.cli(QString("SELECT customer_id FROM document WHERE id = %1").arg(screen.document->id())),
                 QStringList{stored});
    }

    void hiddenDebugButtonMakesTestOrder()
    {
        FuelRig rig;
        QVERIFY2(rig.isValid(), qPrintable(rig.db.error()));
        using namespace FuelSetup;
        QVERIFY(rig.start({{"tank", tanks()}, {"logger", QJsonArray{logger(1, 0x11, "L1", {nozzle(21, 0, 100, 1)})}}}));
        Object::registerObject("/fuel", rig.controller.get());
        PetrolForm screen;
        // The screen is never shown, so isVisible would be false whatever the button's own
        // setting; isVisibleTo asks if it would appear along with the screen.
        QVERIFY(!screen.widget->debugButton->isVisibleTo(&screen));
        screen.widget->debugButton->click();
        QCOMPARE(rig.orderCount(), 1);
        Document *order = rig.lastOrder();
        QCOMPARE(order->description(), QString("L1 P0 (test) Kafa"));
        QCOMPARE(rig.db.cli(QString("SELECT type_id, status FROM document WHERE id = %1").arg(order->id())),
                 QStringList{"11|ok"});
        // Thousandths as a whole number: the quantity 1.234 is expected as 1234.
        QCOMPARE(rig.db.cli(QString("SELECT %1 FROM document_item WHERE document_id = %2")
                                .arg(rig.db.master().whole("quantity * 1000"))
                                .arg(order->id())),
                 QStringList{"1234"});
        // The test order touches no display.
        QCOMPARE(screen.displayForms.at(0)->display->documentId, 0);
    }

    // Selection, current row and current order are separate things here: a lost selection keeps
    // the order, while a removed order or a cleared current row drops it.
    void newOrderKeepsCurrentOne()
    {
        FuelRig rig;
        QVERIFY2(rig.isValid(), qPrintable(rig.db.error()));
        QVERIFY(rig.start(FuelRig::standardConfig()));
        QVERIFY(rig.takeOrder(1000));
        PetrolForm screen;
        screen.tableView->selectRow(0);
        Document *current = screen.document;
        QVERIFY(current);
        QVERIFY(rig.takeOrder(3000));
        QCOMPARE(rig.orderCount(), 2);
        QVERIFY(!screen.tableView->selectionModel()->hasSelection());
        QCOMPARE(screen.document, current);
        // An order that leaves the list by another hand while no row is
        // current is forgotten.
        const int currentId = current->id();
        // The id was read just before, since the pointer must not be used once the row is gone.
        rig.core->orders()->removeRow(currentId);
        QCOMPARE(screen.document, nullptr);
        // A display whose order has left the list: the selection is cleared,
        // the current order stays.
        screen.tableView->selectRow(0);
        Document *remaining = screen.document;
        QVERIFY(remaining);
        // currentId is no longer in the list, as with a display that still names an order already
        // gone.
        screen.selectDocument(currentId);
        QVERIFY(!screen.tableView->selectionModel()->hasSelection());
        QCOMPARE(screen.document, remaining);
        screen.clearCustomer();
        QCOMPARE(screen.document, remaining);
        // Clearing the current index, unlike clearing the selection, does drop the order, and the
        // customer field empties with it.
        screen.tableView->selectionModel()->clearCurrentIndex();
        QCOMPARE(screen.document, nullptr);
        QCOMPARE(screen.customer->text(), QString());
    }
};

QTEST_MAIN(TestPetrolForm)
#include "tst_petrolform.moc"
