// The access forms offscreen: the checkpoint monitor, the card view and
// edit forms, the card holder screen, the menu and the centre's table.
#include "Access.h"
#include "AccessCenter.h"
#include "AccessCenterForm.h"
#include "AccessControlAdministrationForm.h"
#include "AccessControlMenu.h"
#include "AccessFixture.h"
#include "AccessPoint.h"
#include "AccessPointForm.h"
#include "Card.h"
#include "CardEditForm.h"
#include "CardForm.h"
#include "CardModel.h"
#include "FixedClock.h"
#include "LogCapture.h"
#include "ModalHelper.h"
#include "PresenceModel.h"
#include "Stock.h"
#include "SubjectGraphModel.h"
#include "SubjectModel.h"
#include "TableView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QSqlRelationalTableModel>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Clicks the button with that text in the next message box.
void answer(const QString &buttonText)
{
    // The handler must be set before the action that opens the box, because that action returns
    // only once the box is closed. The text is captured by value, since the lambda runs after this
    // function has returned.
    ModalHelper::onNextModal([buttonText](QWidget *widget) {
        // For a modal widget of another class the cast gives null, so an unexpected dialog fails
        // here and no button of it is clicked.
        auto *box = qobject_cast<QMessageBox *>(widget);
        QVERIFY(box);
        for (QAbstractButton *button : box->buttons()) {
            // The match is exact, including case and diacritics, so a caller passes the label just
            // as the box shows it.
            if (button->text() == buttonText) {
                button->click();
                return;
            }
        }
        QFAIL(qPrintable("no button " + buttonText));
    });
}

// Looks a widget up by object name and type, at any depth in the form, and gives null when nothing
// matches. Callers use the result without a check, so the names in these tests must follow the
// object names in the forms.
template<typename T>
T *child(QWidget *form, const char *name)
{
    return form->findChild<T *>(QString::fromLatin1(name));
}

} // namespace

// Every test slot makes its own database fixture. Slots with a _data partner run once per row that
// addEngineRows supplies; the others run on Sqlite alone.
class TestForms : public QObject
{
    Q_OBJECT

private slots:
    void checkpointMonitor()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // The fixed time makes the label texts below exact: a label that shows 10:00:07 was
        // written before the clock is advanced.
        FixedClock clock(QDateTime(QDate(2026, 1, 12), QTime(10, 0, 7)));
        AccessPointForm form;
        LogCapture log;
        form.setViewee("/nema");
        QVERIFY(log.contains(QtCriticalMsg, "AccessPointForm: object id = /nema not found"));
        Stock lot;
        // Two refusals are told apart: the first name is not registered at all, this one is
        // registered but belongs to an object of the wrong class. After both, the group title must
        // still say that the form is not configured.
        Object::registerObject("/lot", &lot);
        form.setViewee("/lot");
        QVERIFY(log.contains(QtCriticalMsg, "object of class Stock doesn't extend AccessPoint"));
        QCOMPARE(child<QGroupBox>(&form, "group")->title(), QStringLiteral("Form is not configured!"));

        AccessPoint gate;
        gate.setCheckpointId(130);
        Object::registerObject("/g1-ap", &gate);
        form.setViewee("/g1-ap");
        QCOMPARE(child<QGroupBox>(&form, "group")->title(), QStringLiteral("Ulaz"));
        form.accessRequest(CardModel::instance()->findCard("A100", "mifare"));
        QCOMPARE(child<QLabel>(&form, "subject")->text(), QStringLiteral("Ana"));
        // Emitted on the gate itself, so the label changes only if setViewee connected the form to
        // this object.
        emit gate.accessGranted();
        QCOMPARE(child<QLabel>(&form, "time")->text(), QStringLiteral("2026-01-12 10:00:07"));
        // The clock now stands at 10:00:12. The next request must clear the name left by Ana's
        // card but keep 10:00:07, because the time label belongs to the last granted access and
        // not to the last request.
        clock.advance(5000);
        form.accessRequest(CardModel::instance()->findCard("NOHOLDER", "mifare"));
        QCOMPARE(child<QLabel>(&form, "subject")->text(), QString());
        QCOMPARE(child<QLabel>(&form, "time")->text(), QStringLiteral("2026-01-12 10:00:07"));

        QLabel extra;
        // The label is declared after the form and is therefore destroyed first. It then removes
        // itself from its new parent; in the opposite order the form would try to delete an object
        // on the stack.
        Object::registerObject("/extra", &extra);
        form.add("/extra", 3, 7);
        QCOMPARE(extra.parentWidget(), &form);
    }

    void cardView()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec("UPDATE card SET pin = '4321', name = 'Plava' WHERE id = 1"));
        // The row was changed by plain SQL, so the model is dropped and instance() builds one that
        // reads the new name and pin.
        delete CardModel::existing();
        Card *card = CardModel::instance()->findCard("A100", "mifare");
        CardForm form;
        form.setCard(card);
        QCOMPARE(child<QLabel>(&form, "code")->text(), QStringLiteral("A100"));
        QCOMPARE(child<QLabel>(&form, "subjectName")->text(), QStringLiteral("Ana"));
        QCOMPARE(child<QLabel>(&form, "vendorName")->text(), QStringLiteral("?"));
        QCOMPARE(child<QLabel>(&form, "validTo")->text(), QString());
        QVERIFY(child<QToolButton>(&form, "pin")->isEnabled());
        // The button may show that there is a pin, but never the digits.
        QVERIFY(!child<QToolButton>(&form, "pin")->text().contains("4321"));
        // Not present: shown greyed out, still editable.
        QVERIFY(!child<QLabel>(&form, "code")->isEnabled());
        QVERIFY(child<QToolButton>(&form, "edit")->isEnabled());
        // The flag is a plain field, so the form is handed the same card again to read it. setCard
        // must not skip its work when the pointer is unchanged.
        card->present = true;
        form.setCard(card);
        QVERIFY(child<QLabel>(&form, "code")->isEnabled());

        // Cancelling the edit undoes every pending change of the card.
        card->setName("Izmijenjena");
        // Two changes are pending by the time of the cancel: "Izmijenjena", set before the dialog
        // opens, and "Druga", typed into it. The name has to return to "Plava", the value in the
        // database, and not to the one the dialog started with.
        ModalHelper::onNextModal([](QWidget *widget) {
            auto *dialog = qobject_cast<CardEditForm *>(widget);
            QVERIFY(dialog);
            child<QLineEdit>(dialog, "name")->setText("Druga");
            child<QToolButton>(dialog, "cancel")->click();
        });
        child<QToolButton>(&form, "edit")->click();
        QCOMPARE(card->name(), QStringLiteral("Plava"));

        form.setCard(nullptr);
        QVERIFY(!child<QToolButton>(&form, "edit")->isEnabled());
        LogCapture log;
        // Called directly because the disabled button would swallow a click, and the slot has its
        // own guard for a missing card.
        form.on_edit_clicked();
        QVERIFY(log.contains(QtCriticalMsg, "Kartica nije pronadjena"));
    }

    void cardEdit_data() { DbFixture::addEngineRows(); }
    void cardEdit()
    {
        ACCESS_FIXTURE(db);
        // Inserted before the form is made: this subject is the vendor the form offers, and its id
        // 140 must come back in vendor_id after the save.
        QVERIFY(db.exec("INSERT INTO subject (id, name, type) VALUES (140, 'Izdavac', 'Vendor kartica')"));
        delete SubjectModel::existing();
        Card *card = CardModel::instance()->findCard("NOHOLDER", "mifare");
        CardEditForm form;
        form.setCard(card);
        // No issuer: the first vendor is offered; no holder: the holder field has the focus.
        QCOMPARE(child<QComboBox>(&form, "vendor")->currentText(), QStringLiteral("Izdavac"));
        child<QLineEdit>(&form, "name")->setText("Kartica gosta");
        // The slot runs at once, since the form lives in this thread, so the dialog result can be
        // read on the next line.
        QMetaObject::invokeMethod(&form, "on_save_clicked");
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // Read from the database and not from the model, to see what was really stored. The
        // columns come joined by "|".
        QCOMPARE(db.cli("SELECT name, vendor_id FROM card WHERE id = 2"), QStringList{"Kartica gosta|140"});

        // A card that is not in the model: nothing to save, the dialog stays.
        Card stranger;
        CardEditForm lost;
        LogCapture log;
        lost.setCard(&stranger);
        QVERIFY(log.contains(QtCriticalMsg, "Invalid index for card"));
        lost.on_save_clicked();
        QVERIFY(log.contains(QtCriticalMsg, "Greska postavljanja vrijednosti sa forme"));
    }

    void holderScreen_data() { DbFixture::addEngineRows(); }
    void holderScreen()
    {
        ACCESS_FIXTURE(db);
        // Made on the heap because the form is expected to delete itself after close(); the
        // QPointer turns null when that happens.
        auto *form = new AccessControlAdministrationForm;
        QPointer<AccessControlAdministrationForm> alive(form);
        QCOMPARE(form->objectName(), QStringLiteral("AccessControlAdmministrationForm"));
        QCOMPARE(form->cardFilter()->rowCount(), 0);
        // The form is never shown, so isVisible() would be false for every child. isVisibleTo()
        // tells whether the group itself has been hidden.
        QVERIFY(!child<QGroupBox>(form, "gbPrava")->isVisibleTo(form));

        // Selecting Ana shows her cards only (ids 100 and 1000 would both match a loose filter).
        QVERIFY(db.exec("INSERT INTO subject (id, name, code) VALUES (1000, 'Ana Druga', 'P1000');"
                        "INSERT INTO card (id, subject_id, code, type) VALUES (9, 1000, 'X1000', 'mifare')"));
        delete SubjectModel::existing();
        delete CardModel::existing();
        delete form;
        // Built after both models were deleted, so the form attaches to new ones that contain
        // subject 1000 and card 9. The guard has to be pointed at this form, as the first one is
        // gone.
        form = new AccessControlAdministrationForm;
        alive = form;
        SubjectModel *subjects = SubjectModel::instance();
        // Finds the row by the id in column 0, or -1 when there is none. The result is used as a
        // row of the view, so the view must list the subjects in the order of the model.
        const auto rowOf = [subjects](int id) {
            for (int row = 0; row < subjects->rowCount(); ++row)
                if (subjects->index(row, 0).data(Qt::EditRole).toInt() == id)
                    return row;
            return -1;
        };
        form->subjectView()->selectRow(rowOf(100));
        QCOMPARE(form->cardFilter()->rowCount(), 3);

        // A new card for Ana, cancelled: no card row stays.
        const QStringList before = db.cli("SELECT count(*) FROM card");
        ModalHelper::onNextModal([](QWidget *widget) {
            auto *dialog = qobject_cast<CardEditForm *>(widget);
            QVERIFY(dialog);
            child<QToolButton>(dialog, "cancel")->click();
        });
        form->insertCard();
        QCOMPARE(db.cli("SELECT count(*) FROM card"), before);
        QCOMPARE(form->cardFilter()->rowCount(), 3);

        // A card read: unknown number, saved on "Sačuvaj" as Ana's; read again it selects her.
        answer(QStringLiteral("Sačuvaj"));
        // The quotes and SQL words are part of the number. It has to be stored, and later found,
        // character for character, under key 100, the selected subject.
        form->cardRead("77' OR '1'='1");
        QCOMPARE(db.cli("SELECT `key`, value FROM property WHERE name = 'kartica'"), QStringList{"100|77' OR '1'='1"});
        // The selection is moved away first, so a return to Ana can only come from the second
        // read. No answer is prepared for that read, because a known number opens no box.
        form->subjectView()->selectRow(rowOf(1000));
        form->cardRead("77' OR '1'='1");
        QCOMPARE(form->subjectView()->currentIndex().row(), rowOf(100));

        // The rights pane deletes what the answer says it deletes.
        QVERIFY(db.rule(121, 100));
        form->subjectSelected(form->subjectView()->currentIndex());
        form->rightsModel()->select();
        QVERIFY(form->rightsModel()->rowCount() == 0);  // rows whose parent is the subject: none
        QVERIFY(db.exec("INSERT INTO subject_graph (id, layer, parent_id, child_id, name, weight) VALUES (950, 'access', 100, 121, 'x', 0)"));
        // The rights table and SubjectGraphModel hold their rows separately, so after the SQL
        // insert each has to be read again.
        form->rightsModel()->select();
        QCOMPARE(form->rightsModel()->rowCount(), 1);
        SubjectGraphModel::instance()->load();
        // Row 950 must be seen here first; without this, its absence after the delete would prove
        // nothing.
        QVERIFY(SubjectGraphModel::instance()->rowsById.contains(950));
        form->permissionView()->selectRow(0);
        answer(QStringLiteral("obriši"));
        form->deletePermission();
        QCOMPARE(db.cli("SELECT count(*) FROM subject_graph WHERE id = 950"), QStringList{"0"});
        // The right stops counting at once for the decisions in this process.
        QVERIFY(!SubjectGraphModel::instance()->rowsById.contains(950));

        // Deleting a card asks first, then deletes.
        form->cardView()->selectRow(0);
        // The id is taken before the delete, because afterwards row 0 holds another card or none.
        const int id = form->cardFilter()->index(0, 0).data(Qt::EditRole).toInt();
        answer(QStringLiteral("Delete"));
        form->deleteCard();
        QCOMPARE(db.cli(QStringLiteral("SELECT count(*) FROM card WHERE id = %1").arg(id)), QStringList{"0"});
        QVERIFY(!CardModel::instance()->rowsById.contains(id));
        form->close();
        // The deletion is deferred, so it needs the event loop, which QTRY_VERIFY keeps running
        // while it waits.
        QTRY_VERIFY(!alive);
    }

    void menuAndCentreTable()
    {
        AccessFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        AccessControlMenu menu;
        QCOMPARE(menu.objectName(), QStringLiteral("accessControlMenu"));
        QCOMPARE(menu.actions().size(), 2);
        menu.actions().at(0)->trigger();
        menu.actions().at(0)->trigger();
        QList<AccessControlAdministrationForm *> opened;
        // The list covers the whole process. The count of two holds only if earlier tests have got
        // rid of their windows, which is why holderScreen waits until its form is gone.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<AccessControlAdministrationForm *>(widget))
                opened.append(form);
        QCOMPARE(opened.size(), 2);
        for (auto *form : opened)
            form->close();
        LogCapture log;
        // This program does not register the report form's class, so the action can only log the
        // missing name.
        menu.actions().at(1)->trigger();
        QVERIFY(log.contains(QtCriticalMsg, "SumByLocationForm"));

        // The table shows the centre that exists; it makes none of its own.
        AccessCenter *center = db.center();
        // The centre exists before the form, which must take over that centre's presence model;
        // the last check confirms that instance() still gives the same object.
        AccessCenterForm form;
        QCOMPARE(form.table()->model(), center->presenceModel());
        QVERIFY(AccessCenter::instance() == center);
    }
};

QTEST_MAIN(TestForms)
#include "tst_forms.moc"
