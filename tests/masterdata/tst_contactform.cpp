// The document contact dialog: required fields, saving one row, removal,
// the city and country choices, and a log without personal data.
#include "CityModel.h"
#include "Contact.h"
#include "DocumentContactForm.h"
#include "LogCapture.h"
#include "MasterFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The ids matter to the city tests: -1 comes first in the list, 50 is the only one that begins
// with 5, and none begins with 7.
const char *places = "INSERT INTO country (id, name, iso_alpha_2, iso_alpha_3) VALUES (1, 'Crna Gora', 'ME', 'MNE'), "
                     "(472, 'Srbija', 'RS', 'SRB');"
                     "INSERT INTO city (id, country_id, name) VALUES (-1, 472, 'Beograd'), (1, 1, 'Andrijevica'), "
                     "(3, 1, 'Budva'), (50, 1, 'Podgorica'), (60, 1, 'Tivat')";

// Reaches the dialog's widgets by object name, as a user would by sight. findChild gives null for
// an unknown name and the callers use the result unchecked, so a renamed widget crashes the test
// instead of failing it.
struct Form
{
    DocumentContactForm dialog;
    QLineEdit *field(const char *name) { return dialog.findChild<QLineEdit *>(name); }
    QComboBox *combo(const char *name) { return dialog.findChild<QComboBox *>(name); }
    QToolButton *button(const char *name) { return dialog.findChild<QToolButton *>(name); }
    void fill(const QString &name, const QString &jmbg, const QString &approval)
    {
        field("name")->setText(name);
        field("identity_number")->setText(jmbg);
        field("approval_number")->setText(approval);
    }
    // A field that was never marked has no such property; the invalid QVariant then reads as
    // false.
    bool marked(const char *name) { return field(name)->property("requiredField").toBool(); }
    // What the dialog says under its fields; "hidden" when it says nothing.
    QString told()
    {
        auto *message = dialog.findChild<QLabel *>("message");
        // isVisibleTo asks whether the label would show if the dialog did. The dialog is never
        // shown here, so isVisible would be false even for a label with a message.
        return message && message->isVisibleTo(&dialog) ? message->text() : QStringLiteral("hidden");
    }
};

} // namespace

// Every test uses SQLite, whose RAISE the triggers need. Each opens its fixture before making a
// Form, so the dialog is destroyed before the models and the database it works on.
class TestContactForm : public QObject
{
    Q_OBJECT

private slots:
    void requiredFields()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(places));
        // Declared before the dialog, so freed after it let go.
        std::unique_ptr<Contact> taken;
        Form form;
        QCOMPARE(form.dialog.windowTitle(), QStringLiteral("Kontakt informacije"));
        LogCapture log;
        // One click on an empty dialog reports all three missing fields in order; the check does
        // not stop at the first.
        form.button("save")->click();
        const QStringList expected{"Niste unijeli ime", "Niste unijeli jmbg (13 karaktera)", "Niste identifikacioni broj"};
        QStringList critical;
        for (const LogCapture::Line &line : log.lines())
            if (line.type == QtCriticalMsg)
                critical << line.text;
        QCOMPARE(critical, expected);
        // The cashier reads the same reasons on the dialog, which stays open.
        QCOMPARE(form.told(), expected.join('\n'));
        QVERIFY(form.marked("name") && form.marked("identity_number") && form.marked("approval_number"));
        // A refused save makes neither a contact object nor a row.
        QVERIFY(!form.dialog.contact());
        QCOMPARE(db.cli("SELECT COUNT(*) FROM contact"), QStringList{"0"});

        // One character is too short, two pass; any identity number passes.
        form.fill("A", "1", "X-1");
        form.button("save")->click();
        // Marks are worked out anew on each save: the two fields now filled lose theirs, and only
        // the name keeps it.
        QVERIFY(form.marked("name") && !form.marked("identity_number") && !form.marked("approval_number"));
        QCOMPARE(form.told(), QStringLiteral("Niste unijeli ime"));
        // 0 is both the result of a dialog not yet closed and QDialog::Rejected, so this shows
        // only that the save was not accepted.
        QCOMPARE(form.dialog.result(), 0);
        form.field("name")->setText("Al");
        form.button("save")->click();
        QVERIFY(!form.marked("name"));
        QCOMPARE(form.dialog.result(), int(QDialog::Accepted));
        // Accepted, the contact the dialog made is the caller's.
        taken.reset(form.dialog.contact());
    }

    void savesOneRowWithoutLoggingPersonalData()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(places));
        // The first save fails (the table refuses it), the second succeeds:
        // one contact object, one row.
        QVERIFY(db.exec("CREATE TABLE gate (open INT); INSERT INTO gate VALUES (0)"));
        // Goes through execOne because the trigger body holds a semicolon. It refuses inserts
        // while the gate is 0, so the same input can fail first and pass later.
        QVERIFY(db.execOne("CREATE TRIGGER contact_gate BEFORE INSERT ON contact WHEN (SELECT open FROM gate) = 0 "
                           "BEGIN SELECT RAISE(ABORT, 'zatvoreno'); END"));
        LogCapture log;
        std::unique_ptr<Contact> taken;
        Form form;
        // The blanks around the name are deliberate: the row read back below still has them, so
        // saving does not trim.
        form.fill(" Ana Anić ", "0101990123456", "ODB-77");
        form.field("phone")->setText("+38267111222");
        form.field("email")->setText("ana@example.invalid");
        form.dialog.findChild<QPlainTextEdit *>("address")->setPlainText("Ulica 1\nPodgorica");
        // With no city chosen the row gets city_id 0, not NULL. The country is left alone and
        // stays on the first one, id 1.
        form.combo("city")->setCurrentIndex(-1);
        form.button("save")->click();
        QVERIFY(form.dialog.result() != QDialog::Accepted);
        Contact *contact = form.dialog.contact();
        // The contact is made before the insert and kept when that fails, so the next save can use
        // it again.
        QVERIFY(contact);
        QVERIFY(!form.dialog.lastError().isEmpty());
        // The dialog puts its own opening before the database's reason, which here is the text
        // raised by the trigger.
        QVERIFY2(form.told().startsWith(QStringLiteral("Kontakt nije sačuvan: ")) && form.told().contains("zatvoreno"),
                 qPrintable(form.told()));

        QVERIFY(db.exec("UPDATE gate SET open = 1"));
        form.button("save")->click();
        QCOMPARE(form.dialog.result(), int(QDialog::Accepted));
        // The same pointer as after the failed save: the second click retried the first contact
        // and did not make another.
        QCOMPARE(form.dialog.contact(), contact);
        // An accepted contact belongs to the caller. The pointer was declared before the form, so
        // the contact is freed after the dialog is gone.
        taken.reset(contact);
        // The line break in the address is turned into "/" because cli splits its output at line
        // breaks, and one row would otherwise come back as two.
        QCOMPARE(db.cli("SELECT id, name, identity_number, phone, email, approval_number, city_id, country_id, "
                        "replace(address, char(10), '/') FROM contact"),
                 QStringList{"1| Ana Anić |0101990123456|+38267111222|ana@example.invalid|ODB-77|0|1|Ulica 1/Podgorica"});
        // The log names the contact by its id only.
        for (const LogCapture::Line &line : log.lines()) {
            // The phone is searched without its plus sign and the e-mail only up to its domain, so
            // that a shortened form in the log is caught as well.
            for (const char *secret : {"0101990123456", "38267111222", "ana@example"})
                QVERIFY2(!line.text.contains(QLatin1String(secret)), qPrintable(line.text));
        }
        QVERIFY(log.contains(QtDebugMsg, "Potvrđen kontakt"));
    }

    // "Obriši" always accepts the dialog; the row goes only when no
    // document names it, and a delete the table refuses is logged.
    void removal()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(places));
        QVERIFY(db.exec("INSERT INTO contact (id, name, identity_number) VALUES (4, 'Petar', '1'), (5, 'Ivan', '2'), "
                        "(6, 'Mara', '3');"
                        "INSERT INTO document (id, issue_date, status, contact_id) VALUES (9, '2026-03-01 09:00:00', "
                        "'open', 4)"));
        QVERIFY(db.execOne("CREATE TRIGGER keep_mara BEFORE DELETE ON contact WHEN old.id = 6 "
                           "BEGIN SELECT RAISE(ABORT, 'zadrzi'); END"));
        // One case for each way out: contact 4 is named by document 9, contact 6 is kept by the
        // trigger, and nothing holds contact 5.
        const struct {
            int id;
            QtMsgType level;
            const char *logged;
            bool rowStays;
        } cases[] = {
            {4, QtDebugMsg, "Kontakt ostaje dok ga dokument navodi", true},
            {6, QtCriticalMsg, "nije obrisan", true},
            {5, QtDebugMsg, "Korisnik obrisao kontakt podatke", false},
        };
        for (const auto &removed : cases) {
            // The caller (a document) holds its contact.
            Contact held;
            held.dbLoad(removed.id);
            // The test object stands in for the document as holder, which leaves one observer once
            // the dialog has let go.
            held.addObserver(this);
            {
                Form form;
                form.dialog.setContact(&held);
                // Shows that the contact was really loaded; with empty fields the checks after the
                // click would prove little.
                QVERIFY(!form.field("name")->text().isEmpty());
                LogCapture log;
                form.button("remove")->click();
                QCOMPARE(form.dialog.result(), int(QDialog::Accepted));
                QVERIFY(!form.dialog.contact());
                QVERIFY2(log.contains(removed.level, removed.logged), removed.logged);
                QCOMPARE(db.cli(QStringLiteral("SELECT COUNT(*) FROM contact WHERE id = %1").arg(removed.id)),
                         QStringList{removed.rowStays ? "1" : "0"});
            }
            // The dialog never deletes a contact it was given; one whose
            // row went forgets it.
            QCOMPARE(held.observerCount(), 1);
            // Contact 5 goes back to id 0 because its row is gone; 4 and 6 keep their ids.
            QCOMPARE(held.id(), removed.rowStays ? removed.id : 0);
            held.removeObserver(this);
        }

        // With no contact set there is nothing to delete, and the button still accepts.
        Form empty;
        empty.button("remove")->click();
        QCOMPARE(empty.dialog.result(), int(QDialog::Accepted));
    }

    void cityAndCountryChoices()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(places));
        {
            Form form; // no settings: the first rows
            QCOMPARE(form.combo("city")->currentText(), QStringLiteral("Beograd"));
            QCOMPARE(form.combo("country")->currentText(), QStringLiteral("Crna Gora"));
        }
        {
            // The block ends the life of this object, and its destructor writes the values to the
            // file before the next form reads them.
            QSettings settings("./data/settings.ini", QSettings::IniFormat);
            settings.setValue("city/id", 50);
            settings.setValue("country/id", 999);
        }
        Form form;
        QCOMPARE(form.combo("city")->currentText(), QStringLiteral("Podgorica"));
        // A settings id that is not in the list selects nothing, whereas an unknown id in a
        // contact leaves the choice as it was.
        QCOMPARE(form.combo("country")->currentIndex(), -1);

        // A stored id is found from the top by its beginning: 5 finds 50;
        // an id nothing begins with leaves the choice.
        Contact contact;
        contact.setValue("name", "Ana");
        contact.setValue("city_id", 3);
        form.dialog.setContact(&contact);
        QCOMPARE(form.combo("city")->currentText(), QStringLiteral("Budva"));
        contact.setValue("city_id", 5);
        // The contact is taken out and given back after each change, so that the dialog fills its
        // fields from the new value.
        form.dialog.setContact(nullptr);
        form.dialog.setContact(&contact);
        QCOMPARE(form.combo("city")->currentText(), QStringLiteral("Podgorica"));
        contact.setValue("city_id", 7);
        form.dialog.setContact(nullptr);
        form.dialog.setContact(&contact);
        // 7 begins none of -1, 1, 3, 50 and 60, so the city that 5 selected stays.
        QCOMPARE(form.combo("city")->currentText(), QStringLiteral("Podgorica"));
        // This contact has no country_id, so the country is still unselected, as the settings left
        // it.
        QCOMPARE(form.combo("country")->currentIndex(), -1);
        // clear() leaves the choices.
        form.dialog.clear();
        QCOMPARE(form.field("name")->text(), QString());
        QCOMPARE(form.combo("city")->currentText(), QStringLiteral("Podgorica"));

        // Editing then cancelling changes nothing in the contact.
        form.dialog.setContact(&contact);
        form.field("name")->setText("Drugo ime");
        // Cancelling also fills the fields from the contact again, so the typed name is gone from
        // the dialog too.
        form.button("cancel")->click();
        QCOMPARE(form.dialog.result(), int(QDialog::Rejected));
        QCOMPARE(contact.value("name").toString(), QStringLiteral("Ana"));
        QCOMPARE(form.field("name")->text(), QStringLiteral("Ana"));
        // The contact was declared after the form and is destroyed first, so the dialog must let
        // go of it here.
        form.dialog.setContact(nullptr);
    }

    void compactLayout()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Form form;
        QCOMPARE(form.button("save")->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        form.dialog.responsive();
        for (const char *name : {"cancel", "remove", "revert", "save"})
            QCOMPARE(form.button(name)->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // Without its text, a button that had no icon would be blank.
        QVERIFY(!form.button("save")->icon().isNull());
        QCOMPARE(form.button("remove")->shortcut(), QKeySequence("Ctrl+D"));
    }
};

QTEST_MAIN(TestContactForm)
#include "tst_contactform.moc"
