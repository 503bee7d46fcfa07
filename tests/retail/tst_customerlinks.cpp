// What a sale says besides its lines, set on the sales screen: the customer
// (a subject whose status carries a capital "B" is refused), the contact
// person from its dialog or from an access card, the links to other
// documents through the back office's link editor, and the delivery panel.
// Each ends stored with the document.
#include "ActionLineEdit.h"
#include "ActiveIcon.h"
#include "BackofficeClasses.h"
#include "CardModel.h"
#include "Contact.h"
#include "DeliveryAddressForm.h"
#include "DialogAnswerer.h"
#include "Document.h"
#include "DocumentContactForm.h"
#include "DocumentGraph.h"
#include "DocumentGraphModel.h"
#include "LogCapture.h"
#include "ModalHelper.h"
#include "ModelSelectDialog.h"
#include "Retail.h"
#include "RetailForm.h"
#include "SaleFixture.h"
#include "StatusIcons.h"
#include "StoredTime.h"
#include "Subject.h"
#include "SubjectSearchForm.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Answers the next subject search with this subject (none: accepted empty),
// or cancels it.
void pickSubject(Subject *subject, bool cancel = false)
{
    // The handler keeps the bare pointer, so the subject must live until the search has been
    // answered. Call this before the search opens, as the dialog blocks its caller.
    ModalHelper::onNextModal([subject, cancel](QWidget *dialog) {
        auto *search = qobject_cast<SubjectSearchForm *>(dialog);
        QVERIFY(search);
        if (cancel) {
            search->reject();
            return;
        }
        // Puts the choice straight into the dialog and closes it, so no search is run and the
        // subject need not be found by one.
        search->currentSubject = subject;
        search->done(QDialog::Accepted);
    });
}

// Fills the link editor and confirms it, or cancels it.
void answerLink(const QString &child, const QString &weight, bool cancel = false)
{
    ModalHelper::onNextModal([child, weight, cancel](QWidget *dialog) {
        // The editor is recognised by its class name and used as a plain QDialog, because the test
        // includes no header of its own for it.
        QCOMPARE(dialog->metaObject()->className(), "DocumentGraphEdit");
        if (cancel) {
            static_cast<QDialog *>(dialog)->reject();
            return;
        }
        auto *kind = dialog->findChild<QComboBox *>("layerCombo");
        // Without a kind to choose there would be nothing to select below; the kinds offered
        // depend on the locale set in initTestCase().
        QVERIFY(kind && kind->count() > 0);
        kind->setCurrentIndex(0);
        // The fields are found by object name. One that is missing is passed over without a
        // failure here and shows only later, in the stored link.
        const QList<QLineEdit *> edits = dialog->findChildren<QLineEdit *>();
        for (QLineEdit *edit : edits) {
            if (edit->objectName() == QLatin1String("childEdit"))
                edit->setText(child);
            if (edit->objectName() == QLatin1String("weightEdit"))
                edit->setText(weight);
            if (edit->objectName() == QLatin1String("nameEdit"))
                edit->setText(QStringLiteral("Račun ") + child);
        }
        static_cast<QDialog *>(dialog)->accept();
    });
}

// Reads one column of the current sale from the database itself, so a value held only by the
// document object does not pass. The column name goes into the SQL as it is.
QString stored(SaleFixture &sale, const QString &column)
{
    const QStringList rows = sale.db().cli(
        QStringLiteral("SELECT %1 FROM document WHERE id = %2").arg(column).arg(sale.screen()->document()->id()));
    // An SQL NULL comes back as the text "NULL", which the tests compare with; an empty string
    // means that no row was found.
    return rows.value(0);
}

} // namespace

// Every test builds its own sale, so none relies on what another stored. The answer to a dialog is
// prepared first and the action started after it, since the action returns only when its dialog
// has closed.
class TestCustomerLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        DialogAnswerer::instance()->setRejectUnanswered(true);
        BackofficeClasses::registerAll();
        // The link editor offers the kinds of a Montenegrin till.
        QLocale::setDefault(QLocale(QStringLiteral("sr-Latn-ME")));
    }

    void customerChoice_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("taken");
        QTest::newRow("default status") << "aktivan" << true;
        // Differs from the refused status in the case of its first letter, which shows that the
        // check is case-sensitive.
        QTest::newRow("small b") << "bez ugovora" << true;
        QTest::newRow("capital B") << "Blokiran" << false;
    }

    void customerChoice()
    {
        QFETCH(QString, status);
        QFETCH(bool, taken);
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        // Filled by hand with just the id, name and status this test needs; it stays on the stack
        // and outlives the search that points to it.
        Subject subject;
        subject.setValue("id", 3);
        subject.setValue("name", "Firma");
        subject.setValue("status", status);
        pickSubject(&subject);
        screen->searchCustomer();
        // No customer is 0 in the document and NULL in the table. A refusal must leave both
        // untouched.
        QCOMPARE(screen->document()->customerId(), taken ? 3 : 0);
        QCOMPARE(stored(sale, "customer_id"), taken ? QStringLiteral("3") : QStringLiteral("NULL"));
        // The message starts with the subject's name, here "Firma"; a customer taken leaves no
        // error behind.
        QCOMPARE(screen->lastError(),
                 taken ? QString() : QStringLiteral("Firma nema odobrenu prodaju, klijent nije izmijenjen"));
    }

    void customerCancelledClearedAndRemoved()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        Subject subject;
        subject.setValue("id", 2);
        subject.setValue("name", "Kupac");
        pickSubject(&subject);
        screen->searchCustomer();
        QCOMPARE(screen->form()->customer->text(), QStringLiteral("Kupac"));

        // A cancelled search still saves what the document holds.
        screen->document()->setDescription("za dostavu");
        // The description was set only in memory, so finding it in the table below proves that the
        // cancelled search saved the document, while customer 2 stayed.
        pickSubject(nullptr, true);
        screen->searchCustomer();
        QCOMPARE(screen->document()->customerId(), 2);
        QCOMPARE(stored(sale, "description"), QStringLiteral("za dostavu"));

        // Accepted without a subject: the customer goes.
        pickSubject(nullptr);
        // Accepting with no subject is a choice of its own and differs from cancelling: it sets
        // the id back to 0 and the column to NULL.
        screen->searchCustomer();
        QCOMPARE(screen->document()->customerId(), 0);
        QCOMPARE(stored(sale, "customer_id"), QStringLiteral("NULL"));

        // The customer is chosen again so that clearCustomer() has one to remove; otherwise the
        // checks below would pass without it doing anything.
        pickSubject(&subject);
        screen->searchCustomer();
        screen->clearCustomer();
        QCOMPARE(stored(sale, "customer_id"), QStringLiteral("NULL"));
        QVERIFY(screen->form()->customer->text().isEmpty());
    }

    void contactDialog()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        ModalHelper::onNextModal([](QWidget *dialog) {
            QVERIFY(qobject_cast<DocumentContactForm *>(dialog));
            dialog->findChild<QLineEdit *>("name")->setText("Ana Anić");
            dialog->findChild<QLineEdit *>("identity_number")->setText("0101990210007");
            dialog->findChild<QLineEdit *>("approval_number")->setText("ID-77");
            // Called by name through the meta-object, which works whatever the slot's access level
            // is.
            QMetaObject::invokeMethod(dialog, "on_save_clicked");
        });
        screen->editContact();
        Contact *contact = screen->document()->contact();
        QVERIFY(contact);
        // An id above 0 shows that the contact got a row of its own, and the sale must name that
        // same row.
        QVERIFY(contact->id() > 0);
        QCOMPARE(stored(sale, "contact_id"), QString::number(contact->id()));
        QCOMPARE(screen->form()->contact->text(), QStringLiteral("Ana Anić"));

        // Cancelled: the contact stays and the log says so.
        LogCapture log;
        // A name is typed before rejecting, so that the test can tell whether a cancelled dialog
        // leaks its fields into the contact.
        ModalHelper::onNextModal([](QWidget *dialog) {
            dialog->findChild<QLineEdit *>("name")->setText("Neko Drugi");
            static_cast<QDialog *>(dialog)->reject();
        });
        screen->editContact();
        QVERIFY(log.contains("Korisnik odustao od izmjene/dodavanja kontakta"));
        // The same object must still be there, not a new one with equal values.
        QCOMPARE(screen->document()->contact(), contact);
        QCOMPARE(contact->name(), QStringLiteral("Ana Anić"));

        // Clearing has to reach three places: the document, its stored row and the field on the
        // screen.
        screen->clearContact();
        QVERIFY(!screen->document()->contact());
        QCOMPARE(stored(sale, "contact_id"), QStringLiteral("NULL"));
        QVERIFY(screen->form()->contact->text().isEmpty());
    }

    // "Obriši" takes a saved contact off the sale on both engines, through
    // the contact field's own action: the dialog is accepted although the
    // row stays while the stored sale names it (MariaDB's key would refuse
    // it anyway); the sale is stored without it and then the row no
    // document names goes. A contact another document names stays.
    void contactRemovedFromSavedSale_data() { DbFixture::addEngineRows(); }
    void contactRemovedFromSavedSale()
    {
        ENGINE_SALE_FIXTURE(sale);
        Retail *screen = sale.screen();
        QAction *edit = nullptr;
        // The action is picked by its tool tip, which has to match letter for letter; if none
        // does, edit stays null and the check after the loop stops the test.
        for (QAction *action : screen->form()->contact->actions()) {
            if (action->toolTip() == QStringLiteral("Imijeni informacije o kupcu"))
                edit = action;
        }
        QVERIFY(edit);
        // Enters a contact the way a user does: the action opens the dialog and its save button is
        // clicked. The handler is set before trigger(), which returns only after the dialog has
        // closed.
        const auto enter = [&edit](const QString &name) {
            ModalHelper::onNextModal([name](QWidget *dialog) {
                QVERIFY(qobject_cast<DocumentContactForm *>(dialog));
                dialog->findChild<QLineEdit *>("name")->setText(name);
                dialog->findChild<QLineEdit *>("identity_number")->setText("0101990210007");
                dialog->findChild<QLineEdit *>("approval_number")->setText("ID-77");
                dialog->findChild<QToolButton *>("save")->click();
            });
            edit->trigger();
        };
        const auto remove = [&edit] {
            ModalHelper::onNextModal([](QWidget *dialog) {
                // The dialog must have opened on the saved contact; with an empty name the click
                // below would not test the removal of one.
                QCOMPARE(dialog->findChild<QLineEdit *>("name")->text().isEmpty(), false);
                dialog->findChild<QToolButton *>("remove")->click();
            });
            edit->trigger();
        };
        // Counts the contact's own row: "1" while it is kept, "0" once it is gone.
        const auto rowsOf = [&sale](int contact) {
            return sale.db().cli(QStringLiteral("SELECT COUNT(*) FROM contact WHERE id = %1").arg(contact));
        };

        enter(QStringLiteral("Ana Anić"));
        // The id is kept now, because after the removal the document no longer knows it and the
        // row could not be looked up.
        const int first = screen->document()->contactId();
        QVERIFY(first > 0);
        QCOMPARE(stored(sale, "contact_id"), QString::number(first));
        // Capturing starts after the contact was entered, so the messages checked below come from
        // the removal alone.
        LogCapture log;
        remove();
        QVERIFY(!screen->document()->contact());
        QCOMPARE(stored(sale, "contact_id"), QStringLiteral("NULL"));
        QCOMPARE(rowsOf(first), QStringList{"0"});
        QVERIFY(screen->form()->contact->text().isEmpty());
        QVERIFY(screen->lastError().isEmpty());
        QVERIFY(log.contains("Kontakt ostaje dok ga dokument navodi"));
        // The row staying for a while is an expected step, so it may be logged but not as a
        // critical error.
        QVERIFY(!log.contains(QtCriticalMsg, "Kontakt"));

        enter(QStringLiteral("Marko Marić"));
        const int second = screen->document()->contactId();
        QVERIFY(second > 0 && second != first);
        // A second document now names the contact, which is the one difference from the first
        // removal.
        QVERIFY(sale.db().exec(QStringLiteral("INSERT INTO document (issue_date, status, contact_id) "
                                              "VALUES ('2026-03-01 09:00:00', 'ok', %1)").arg(second)));
        remove();
        QCOMPARE(stored(sale, "contact_id"), QStringLiteral("NULL"));
        // The row is kept, and the other document still names it: the removal may neither delete
        // the contact nor empty that reference.
        QCOMPARE(rowsOf(second), QStringList{"1"});
        QCOMPARE(sale.db().cli(QStringLiteral("SELECT COUNT(*) FROM document WHERE contact_id = %1").arg(second)),
                 QStringList{"1"});
    }

    void contactFromCard()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        QVERIFY(sale.db().exec("INSERT INTO card (id, subject_id, code, type, name) VALUES (5, 2, 'C-900', 'rfid', 'Marko M.')"));
        // The card was inserted directly into the table, so the shared model has to be loaded
        // again to see it. One row in total means that row 0 of the pick list is this card.
        CardModel::instance()->load();
        QCOMPARE(CardModel::instance()->rowCount(), 1);
        Retail *screen = sale.screen();

        // Confirming without a card is an error shown to the user, whereas cancelling, tried next,
        // is only logged.
        pickListRow(-1);
        screen->rfidContact();
        QCOMPARE(screen->lastError(), QStringLiteral("Nije odabrana kartica"));
        QVERIFY(!screen->document()->contact());

        LogCapture log;
        // The row number plays no part here, as the list is cancelled before any row is looked at.
        pickListRow(0, true);
        screen->rfidContact();
        QVERIFY(log.contains("Korisnik odustao od izmjene/dodavanja kontakta"));

        pickListRow(0);
        screen->rfidContact();
        // The customer was never chosen: 2 is the card's subject_id. The contact is likewise made
        // from the card, with its name and with its code as approval number.
        QCOMPARE(screen->document()->customerId(), 2);
        QVERIFY(screen->document()->contact());
        QCOMPARE(sale.db().cli(QStringLiteral("SELECT c.name, c.approval_number FROM document d JOIN contact c "
                                              "ON c.id = d.contact_id WHERE d.id = %1")
                                   .arg(screen->document()->id())),
                 QStringList({"Marko M.|C-900"}));
        QCOMPARE(screen->form()->contact->text(), QStringLiteral("Marko M."));
    }

    void linksAddedEditedRemoved()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        // The earlier receipts the links point at.
        QVERIFY(sale.db().exec("INSERT INTO document (id, issue_date) VALUES (41, '2026-02-01 09:00:00'), "
                               "(42, '2026-02-01 09:00:00'), (43, '2026-02-01 09:00:00'), (44, '2026-02-01 09:00:00'), "
                               "(52, '2026-02-02 09:00:00')"));
        Document *document = screen->document();
        // Sorting by child makes the expected lists independent of the order in which the links
        // were stored. The document's id is put in once, so the query stays tied to this sale.
        const QString links = QStringLiteral("SELECT child_id, weight FROM document_graph WHERE parent_id = %1 "
                                             "ORDER BY child_id")
                                  .arg(document->id());

        // Cancelled: no row in the list, nothing stored.
        answerLink("41", "1", true);
        screen->form()->documentGraphInsert->click();
        QCOMPARE(document->documentGraphModel()->rowCount(), 0);
        QVERIFY(sale.db().cli(links).isEmpty());

        // Each prepared answer serves one dialog, so it is given again for every link.
        for (const char *child : {"41", "42", "43", "44"}) {
            answerLink(child, "12.5");
            screen->insertDocumentGraph();
        }
        QCOMPARE(document->documentGraphModel()->rowCount(), 4);
        QCOMPARE(sale.db().cli(links), QStringList({"41|12.5", "42|12.5", "43|12.5", "44|12.5"}));
        QCOMPARE(document->documentGraphModel()->at(0)->parentId(), document->id());
        QCOMPARE(screen->form()->graphTable->model(), document->documentGraphModel());

        // Editing the selected link stores the change.
        QListView *list = screen->form()->graphTable;
        // Row 1 is the link to 42. After the edit it points to 52 and so moves to the end of the
        // sorted query, while its place in the list stays row 1.
        list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
        answerLink("52", "3.5");
        screen->form()->documentGraphUpdate->click();
        QCOMPARE(sale.db().cli(links), QStringList({"41|12.5", "43|12.5", "44|12.5", "52|3.5"}));

        // Three selected links go, highest row first; the one whose delete
        // the database refuses stays in the list.
        const int refused = document->documentGraphModel()->at(2)->id();
        // Makes the database refuse the delete of exactly one link, the one to 43 in row 2. The
        // trigger is written in SQLite's dialect, which fits the fixture's default engine.
        QSqlQuery trigger;
        QVERIFY2(trigger.exec(QStringLiteral("CREATE TRIGGER keep_link BEFORE DELETE ON document_graph "
                                             "WHEN old.id = %1 BEGIN SELECT RAISE(ABORT, 'kept'); END")
                                  .arg(refused)),
                 qPrintable(trigger.lastError().text()));
        // Row 1 is still selected from the edit; without this the link to 52 would be deleted as
        // well.
        list->selectionModel()->clearSelection();
        // Rows 0, 2 and 3 are the links to 41, 43 and 44. Deleting row 0 first would move the
        // others up by one and the remaining numbers would hit the wrong links, hence the highest
        // first.
        for (int row : {0, 2, 3})
            list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
        screen->deleteDocumentGraph();
        QCOMPARE(document->documentGraphModel()->rowCount(), 2);
        // Row 0 is gone and the link to 52 has moved up to it, so the refused link is now in row
        // 1.
        QCOMPARE(document->documentGraphModel()->at(1)->id(), refused);
        QCOMPARE(sale.db().cli(links), QStringList({"43|12.5", "52|3.5"}));
    }

    void deliveryAcceptAndReject()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        DeliveryAddressForm *panel = screen->form()->deliveryForm;
        QTabWidget *tabs = screen->form()->documentTab;
        // The delivery tab is opened first, so that index 0 after saving shows a real move back to
        // the lines.
        tabs->setCurrentWidget(tabs->findChild<QWidget *>("delivery"));
        panel->findChild<QLineEdit *>("name")->setText("Ana Anić");
        panel->findChild<QPlainTextEdit *>("address")->setPlainText("Njegoševa 12");
        panel->on_save_clicked();
        QCOMPARE(tabs->currentIndex(), 0);
        Document *document = screen->document();
        QVERIFY(document->deliveryAddress());
        // The test enters neither a type nor a date. The date expected is the day to which the
        // fixture set the clock.
        QCOMPARE(document->deliveryTypeId(), 1);
        QCOMPARE(document->deliveryDate(), QDate(2026, 3, 1));
        // The date is stored as local midnight in the one stored form. In a zone at +01:00 that is
        // 2026-02-28T23:00:00Z, so the expected text is computed instead of written out, and holds
        // in any zone.
        QCOMPARE(sale.db().cli(QStringLiteral("SELECT a.name, d.delivery_type_id, d.delivery_date FROM document d "
                                              "JOIN address a ON a.id = d.delivery_address_id WHERE d.id = %1")
                                   .arg(document->id())),
                 QStringList({"Ana Anić|1|" + StoredTime::text(QDateTime(QDate(2026, 3, 1), QTime(0, 0)))}));

        // Rejected: back to the lines, the document saved as it stands.
        tabs->setCurrentWidget(tabs->findChild<QWidget *>("delivery"));
        // Set only in memory; the table can show it afterwards only if rejecting the panel saved
        // the document.
        document->setNote("pozvati prije");
        QMetaObject::invokeMethod(panel, "on_cancel_clicked");
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(stored(sale, "note"), QStringLiteral("pozvati prije"));
        // Rejecting drops the panel's input, not the address accepted earlier.
        QVERIFY(document->deliveryAddress());
    }

    void statusLampsFollowTheCheck()
    {
        SaleFixture sale;
        QVERIFY(sale.isValid());
        Retail *screen = sale.screen();
        auto *icons = screen->findChild<StatusIcons *>();
        QVERIFY(icons);
        QTabWidget *tabs = screen->form()->documentTab;
        const int subjectsTab = tabs->indexOf(tabs->findChild<QWidget *>("subjects"));
        // value(0) gives a null pointer when the field has no actions, so the check below fails
        // cleanly instead of the test crashing.
        QAction *pick = screen->form()->customer->actions().value(0);
        QVERIFY(pick);
        ActiveIcon *customer = icons->lamp(StatusIcons::Customer);
        ActiveIcon *subjects = icons->lamp(StatusIcons::Subjects);

        // A work order wants a customer: the check finds none (an error
        // blinks), on the customer action and on the subjects tab.
        screen->document()->setTypeId(5);
        // The result is not used: the call is made because running the check is what updates the
        // lamps.
        screen->document()->isValid();
        QVERIFY(customer->isBlinking());
        QVERIFY(subjects->isBlinking());
        // QIcon has no comparison operator; equal cache keys show that the action carries the
        // lamp's own icon and not one that merely looks alike.
        QCOMPARE(pick->icon().cacheKey(), customer->icon().cacheKey());
        QCOMPARE(tabs->tabIcon(subjectsTab).cacheKey(), subjects->icon().cacheKey());

        screen->document()->setCustomerId(2);
        // With a customer set the customer lamp must calm down, and the action's icon has to
        // follow it in this direction too.
        screen->document()->isValid();
        QVERIFY(!customer->isBlinking());
        QCOMPARE(pick->icon().cacheKey(), customer->icon().cacheKey());

        // A check that finds what the lamps show already leaves them alone:
        // each icon change lays the tabs out again and repaints the page.
        QSignalSpy customerChanges(customer, &ActiveIcon::iconChanged);
        // The spies are made after the lamps have settled, so they count only what the repeated
        // checks cause.
        QSignalSpy subjectsChanges(subjects, &ActiveIcon::iconChanged);
        QSignalSpy basketChanges(icons->lamp(StatusIcons::Basket), &ActiveIcon::iconChanged);
        screen->document()->isValid();
        screen->document()->isValid();
        QCOMPARE(customerChanges.count(), 0);
        QCOMPARE(subjectsChanges.count(), 0);
        QCOMPARE(basketChanges.count(), 0);
        // The type is the same as before; what changes is the customer, back to 0. The check must
        // then report it once, not once for each setter or each step of the check.
        screen->document()->setTypeId(5);
        screen->document()->setCustomerId(0);
        screen->document()->isValid();
        QCOMPARE(customerChanges.count(), 1);
        QVERIFY(customer->isBlinking());
    }
};

// Widgets, icons and modal dialogs are used, so a full QApplication is needed here.
QTEST_MAIN(TestCustomerLinks)
#include "tst_customerlinks.moc"
