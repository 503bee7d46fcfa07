// The subject picker on both engines: what a typed text finds, moving and
// choosing from the input line, and adding a subject on the spot through
// the edit dialog, stored locally or handed to the point-of-sale core.
#include "ActiveIcon.h"
#include "DialogAnswerer.h"
#include "LogCapture.h"
#include "MasterFixture.h"
#include "Object.h"
#include "ResponsiveWidget.h"
#include "Subject.h"
#include "SubjectEditForm.h"
#include "SubjectModel.h"
#include "SubjectSearchForm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>

namespace {

// Later tests rely on these six rows: the row count 6, the highest id 21, and the code 02000001
// already taken by Alfa. Statuses come filled, null, empty and 'deleted', and ids 1 and 21 share
// their last digit, so a row added here can change the expected lists.
const char *subjects = "INSERT INTO subject (id, name, code, address, status) VALUES "
                       "(1, 'Alfa d.o.o.', '02000001', 'Njegoševa 1', 'aktivan'), "
                       "(2, 'Beta', NULL, NULL, NULL), "
                       "(3, 'Gama', '03000003', NULL, 'deleted'), "
                       "(4, 'O''Brien', '1234567890123', NULL, ''), "
                       "(12, 'Omega 50%', '03', NULL, 'aktivan'), "
                       "(21, 'Delta', NULL, 'Bulevar 7', 'aktivan')";

// Plays the user in each edit dialog the picker opens, one step per
// showing; a showing without a step is cancelled so no test can hang.
class EditFormDriver : public QObject
{
public:
    using Step = std::function<void(SubjectEditForm *)>;
    // Used up from the front, one step for each showing of the form.
    QList<Step> steps;
    int shown = 0;

    // A filter on the application sees the events of all its objects, so the driver reaches forms
    // that the picker creates itself and never hands to the test.
    EditFormDriver() { qApp->installEventFilter(this); }
    ~EditFormDriver() override { qApp->removeEventFilter(this); }

    // setText replaces what the form already holds, so this works equally on an empty form and on
    // one that comes back with earlier entries.
    static void fillAndAccept(SubjectEditForm *form, const QString &name, const QString &code)
    {
        form->findChild<QLineEdit *>("name")->setText(name);
        form->findChild<QLineEdit *>("code")->setText(code);
        form->findChild<QToolButton *>("accept")->click();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *form = qobject_cast<SubjectEditForm *>(watched);
        if (form && event->type() == QEvent::Show) {
            ++shown;
            QPointer<SubjectEditForm> target(form);
            // The step waits for a zero timer so that the form has finished showing and is waiting
            // for its user before it is filled and closed. With the driver as context, a pending
            // step is dropped if the driver goes first.
            QTimer::singleShot(0, this, [this, target] {
                if (!target)
                    return;
                if (steps.isEmpty())
                    target->reject();
                else
                    steps.takeFirst()(target);
            });
        }
        // The event is passed on, so the form shows as usual; the driver only watches.
        return QObject::eventFilter(watched, event);
    }
};

// Declares the slot with Q_OBJECT so that it can be called by name. The subclass leaves the macro
// out, because the macro would declare qt_metacast itself and clash with the handwritten one.
class CoreSlots : public QObject
{
    Q_OBJECT

public:
    // Taken from the front, one per call; once the list is empty a call succeeds.
    QList<bool> answers;
    QStringList received;

public slots:
    bool insertSubject(Subject *subject)
    {
        // Recorded before the answer is chosen, so refused subjects are listed too.
        received << subject->name();
        return answers.isEmpty() ? true : answers.takeFirst();
    }
};

// Stands in for the point-of-sale core: answers its class test like the
// real one and records the subjects handed to it.
class PosCoreDouble : public CoreSlots
{
public:
    // QObject::inherits() asks this method by class name, so the double passes for a PosCore there
    // without linking the real class.
    void *qt_metacast(const char *name) override
    {
        if (qstrcmp(name, "PosCore") == 0)
            return static_cast<void *>(this);
        return CoreSlots::qt_metacast(name);
    }
};

// Wraps a fresh dialog that the tests never show or execute: they set texts and click buttons
// directly. Children are found by object name, so renaming one in the form breaks these helpers.
struct Picker
{
    SubjectSearchForm dialog;
    QLineEdit *input() { return dialog.findChild<QLineEdit *>("input"); }
    QTableView *table() { return dialog.findChild<QTableView *>("tableView"); }
    QToolButton *button(const char *name) { return dialog.findChild<QToolButton *>(name); }
    QString label(const char *name) { return dialog.findChild<QLabel *>(name)->text(); }
    // The cast holds while the view sits directly on the table model; a proxy model put between
    // them would make it invalid.
    auto *model() { return static_cast<QSqlTableModel *>(table()->model()); }
    // Keeps the order of the rows, so comparing the result checks the sorting as well as the hits.
    QList<int> ids()
    {
        QList<int> result;
        for (int row = 0; row < model()->rowCount(); ++row)
            result << model()->record(row).value("id").toInt();
        return result;
    }
    // Gives -1 when no row is current.
    int currentRow() { return table()->selectionModel()->currentIndex().row(); }
    // Keys go to the input line, not to the table, because the picker itself must turn them into
    // moves.
    void key(int key) { QTest::keyClick(input(), Qt::Key(key)); }
    ActiveIcon *insertIcon() { return dialog.findChild<ActiveIcon *>(); }
};

// Returns the shared model's own object, or null for an id it does not hold. Tests compare
// pointers with it, so an equal copy in the picker would fail.
Subject *modelSubject(int id)
{
    return static_cast<Subject *>(SubjectModel::instance()->rowsById.value(id, nullptr));
}

} // namespace

// Each test opens its database before building the Picker, so the dialog is also destroyed before
// the database it reads. The tests run in the order of their declaration.
class TestSubjectSearch : public QObject
{
    Q_OBJECT

private slots:
    void findsByIdNameAndCode_data() { DbFixture::addEngineRows(); }
    void findsByIdNameAndCode()
    {
        MASTER_FIXTURE(db);
        QVERIFY(db.exec(subjects));
        Picker picker;
        QCOMPARE(picker.dialog.windowTitle(), QStringLiteral("Pretraga subjekata"));
        QCOMPARE(picker.model()->rowCount(), 0);
        QVERIFY(!picker.dialog.currentSubject);

        struct Case
        {
            const char *text;
            QList<int> ids;
        };
        // Expected ids run from high to low. For "1:" the ids 21 and 1 end in 1, while 12 only
        // begins with it, and the 1 that starts O'Brien's code does not count.
        const Case cases[] = {
            {"", {21, 12, 4, 2, 1}},     // every status but "deleted", null included
            {"ALFA", {1}},               // case-insensitive
            {"02000001", {1}},           // by code
            {"1:", {21, 1}},             // ids ending in 1
            {"o'brien", {4}},            // an apostrophe is plain text
            {"a%d", {1}},                // the user's wildcards act as wildcards
            {"b_ta", {2}},
            {"gama", {}},                // deleted subjects never show
            {"50%", {12}},
        };
        for (const Case &c : cases) {
            // In the first case the line is already empty, so setText signals no change and the
            // search comes from the click below.
            picker.input()->setText(QString::fromUtf8(c.text));
            picker.button("filter")->click(); // an unchanged text searches on F3
            QCOMPARE(picker.ids(), c.ids);
            // "gama" follows "b_ta", so Beta was current and shown until now; a search without
            // hits must clear both the subject and its label.
            if (c.ids.isEmpty()) {
                QVERIFY(!picker.dialog.currentSubject);
                QCOMPARE(picker.label("name"), QString());
                continue;
            }
            // The first (highest) id is current and shown.
            QCOMPARE(picker.currentRow(), 0);
            Subject *first = modelSubject(c.ids.first());
            QVERIFY(first);
            QCOMPARE(picker.dialog.currentSubject, first);
            QCOMPARE(picker.label("name"), first->name());
            QCOMPARE(picker.label("code"), first->code());
            QCOMPARE(picker.label("address"), first->address());
        }

        // F3 runs the same search again.
        picker.input()->setText("");
        // The text was emptied before this row exists, so a list containing 30 can only come from
        // the click.
        QVERIFY(db.exec("INSERT INTO subject (id, name) VALUES (30, 'Novi')"));
        picker.button("filter")->click();
        QCOMPARE(picker.ids(), (QList<int>{30, 21, 12, 4, 2, 1}));
    }

    // Rows 0 to 3 hold ids 21, 12, 4 and 2. Two steps down from row 0 reach id 4, the next reaches
    // row 3, and the one after that changes nothing.
    void movesAndChoosesFromTheInput()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(subjects));
        Picker picker;
        // Setting the text starts the search without a click. Alfa has an e only in its address
        // and is not expected, so the address is not searched.
        picker.input()->setText("e"); // Delta, Omega 50%, O'Brien, Beta
        QCOMPARE(picker.ids(), (QList<int>{21, 12, 4, 2}));
        picker.key(Qt::Key_Down);
        picker.key(Qt::Key_Down);
        QCOMPARE(picker.dialog.currentSubject, modelSubject(4));
        picker.key(Qt::Key_Down);
        picker.key(Qt::Key_Down); // past the last row: stays
        QCOMPARE(picker.currentRow(), 3);
        // One step up must reach row 2 at once; a remembered extra step down would leave row 3
        // current.
        picker.key(Qt::Key_Up);
        QCOMPARE(picker.dialog.currentSubject, modelSubject(4));
        QCOMPARE(picker.input()->text(), QStringLiteral("e")); // the keys were not typed

        picker.button("confirm")->click();
        QCOMPARE(picker.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(picker.dialog.currentSubject, modelSubject(4));
    }

    // Both buttons leave no current subject, so the caller can tell them apart only by the result:
    // accepted with null means clear, rejected means leave as it was.
    void closingActions_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("remove clears the caller's subject") << "remove" << int(QDialog::Accepted);
        QTest::newRow("cancel chooses nothing") << "cancel" << int(QDialog::Rejected);
    }
    void closingActions()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(subjects));
        Picker picker;
        picker.input()->setText("alfa");
        // Makes sure there is a subject to lose, or the last check would prove nothing.
        QVERIFY(picker.dialog.currentSubject);
        // A new dialog's result is 0, the same as Rejected, so without the -1 the cancel row would
        // pass even if its button did nothing.
        picker.dialog.setResult(-1);
        picker.button(qPrintable(button))->click();
        QCOMPARE(picker.dialog.result(), result);
        QVERIFY(!picker.dialog.currentSubject);
    }

    // The table searches the database itself, while subjects come from the shared model. A row
    // known only to the database is therefore listed and current but has no subject behind it.
    void rowOutsideTheModelCannotBeChosen()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(subjects));
        SubjectModel::instance(); // loaded before another program adds a row
        QVERIFY(db.exec("INSERT INTO subject (id, name, code) VALUES (40, 'Kasni', '4040')"));
        Picker picker;
        // The expected log line begins with this object name.
        picker.dialog.setObjectName("picker");
        picker.input()->setText("kasni");
        QCOMPARE(picker.ids(), QList<int>{40});
        QCOMPARE(picker.currentRow(), 0);
        QVERIFY(!picker.dialog.currentSubject);
        QCOMPARE(picker.label("code"), QString());

        LogCapture log;
        picker.dialog.setResult(-1);
        picker.button("confirm")->click();
        QVERIFY(log.contains(QtCriticalMsg, "picker Nije odabran subjekat iz liste"));
        // Still -1, so the dialog was neither accepted nor rejected and the user can choose again.
        QCOMPARE(picker.dialog.result(), -1);
    }

    void addsASubjectLocally_data() { DbFixture::addEngineRows(); }
    // Insert runs through two tries: 02000001 belongs to Alfa and is refused, 02999999 is free and
    // stored.
    void addsASubjectLocally()
    {
        MASTER_FIXTURE(db);
        QVERIFY(db.exec(subjects));
        Picker picker;
        picker.input()->setText("alfa");
        EditFormDriver driver;
        // The steps set these flags while insert is running, and the test checks them afterwards,
        // because a failed QVERIFY inside a lambda leaves only the lambda.
        bool titled = false;
        bool clockShown = false;
        // The code is taken: the table refuses the row and the dialog comes
        // back with the entries, which the user then corrects.
        driver.steps << [&](SubjectEditForm *form) {
            titled = form->windowTitle() == QStringLiteral("Izmjena/Dodavanje subjekta");
            clockShown = picker.insertIcon()->isBlinking();
            EditFormDriver::fillAndAccept(form, "Zeta Trade", "02000001");
        };
        driver.steps << [&](SubjectEditForm *form) {
            // Read before the form is filled again, so the name can only be what the picker
            // carried over from the first try.
            QCOMPARE(form->findChild<QLineEdit *>("name")->text(), QStringLiteral("Zeta Trade"));
            EditFormDriver::fillAndAccept(form, "Zeta Trade", "02999999");
        };
        LogCapture log;
        // Between the two tries the user reads why the first was not stored.
        DialogAnswerer::instance()->answer("subjectNotStored", "Ok");
        // Returns only after both dialogs and the message between them are done, so the steps and
        // the answer have to be queued beforehand.
        picker.button("insert")->click();
        QCOMPARE(driver.shown, 2);
        QVERIFY(titled);
        QVERIFY(clockShown);
        QVERIFY(log.contains(QtCriticalMsg, "Subjekat nije unesen u bazu"));
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
        QCOMPARE(DialogAnswerer::instance()->answered().last(), QStringLiteral("subjectNotStored"));
        // The confirmation is logged once per try, the refused one included.
        QCOMPARE(log.count("Korisnik potvrdio dodavanje subjekta"), 2);
        QVERIFY(!picker.insertIcon()->isBlinking()); // steady check mark

        // Stored with the table's defaults for what the dialog left out.
        QCOMPARE(db.cli("SELECT name, code, type_id, status, address IS NULL FROM subject WHERE code = '02999999'"),
                 QStringList{"Zeta Trade|02999999|2|aktivan|1"});
        Subject *added = SubjectModel::instance()->find("code", "02999999");
        QVERIFY(added);
        // 21 is the highest id inserted above, so a larger one was assigned when the row was
        // stored.
        QVERIFY(added->id() > 21);
        QCOMPARE(picker.input()->text(), QStringLiteral("Zeta Trade"));
        QCOMPARE(picker.dialog.currentSubject, added);
        // The new name replaced "alfa" in the input, and the search for it finds the new row
        // alone.
        QCOMPARE(picker.ids(), QList<int>{added->id()});
    }

    // A cancelled form is not offered again, and the table keeps its six rows.
    void cancelledAddStoresNothing()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(subjects));
        Picker picker;
        EditFormDriver driver; // no step: the user cancels
        LogCapture log;
        picker.button("insert")->click();
        QCOMPARE(driver.shown, 1);
        QVERIFY(log.contains("Korisnik otkazao dodavanje subjekta"));
        QVERIFY(!picker.insertIcon()->isBlinking());
        QCOMPARE(db.cli("SELECT COUNT(*) FROM subject"), QStringList{"6"});
    }

    void addedSubjectGoesToTheCore()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(subjects));
        PosCoreDouble core;
        // Refuses the first subject and takes the second, so the form must appear twice, as with a
        // refusal by the table.
        core.answers = {false, true};
        Object::registerObject("/pos-test", &core);
        Picker picker;
        EditFormDriver driver;
        driver.steps << [](SubjectEditForm *form) { EditFormDriver::fillAndAccept(form, "Preko servera", "777"); };
        driver.steps << [](SubjectEditForm *form) { EditFormDriver::fillAndAccept(form, "Preko servera", "778"); };
        // The core's refusal is read before the second try.
        DialogAnswerer::instance()->answer("subjectNotStored", "Ok");
        picker.button("insert")->click();
        QCOMPARE(driver.shown, 2);
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
        // Both tries use the same name and differ in code, so two equal entries mean one call for
        // each try.
        QCOMPARE(core.received, (QStringList{"Preko servera", "Preko servera"}));
        // The core decides where the subject goes; the picker saved nothing.
        QCOMPARE(db.cli("SELECT COUNT(*) FROM subject WHERE name = 'Preko servera'"), QStringList{"0"});
        QCOMPARE(picker.input()->text(), QStringLiteral("Preko servera"));
    }

    // Last: the compact mode cannot be switched off again.
    void compactLayout()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // Set before the Picker is built, so that the form is laid out in compact mode from the
        // start.
        ResponsiveWidget::setResponsiveMode();
        Picker picker;
        for (const char *name : {"filter", "insert", "cancel", "remove", "confirm"})
            QCOMPARE(picker.button(name)->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // isHidden() tells whether the label itself was hidden. isVisible() would be false for all
        // three labels, since the dialog is never shown.
        QVERIFY(picker.dialog.findChild<QLabel *>("code")->isHidden());
        QVERIFY(picker.dialog.findChild<QLabel *>("address")->isHidden());
        QVERIFY(!picker.dialog.findChild<QLabel *>("name")->isHidden());
        QCOMPARE(picker.table()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
};

QTEST_MAIN(TestSubjectSearch)
#include "tst_subjectsearch.moc"
