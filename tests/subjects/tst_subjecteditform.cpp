// The subject edit dialog: its defaults from the settings file, what it
// writes into the subject (and so into the table, on both engines), and
// the register search that fills name and address.
#include "ActiveIcon.h"
#include "CRPSClient.h"
#include "LogCapture.h"
#include "MasterFixture.h"
#include "PublicSubjectRegisterClient.h"
#include "PythonServer.h"
#include "Subject.h"
#include "SubjectEditForm.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSettings>
#include <QToolButton>
#include <QtTest>

namespace {

// The ids have a gap, so that a row number cannot pass for an id: id 5 sits in row 2 of the combo
// box.
const char *identityTypes = "INSERT INTO identity_type (id, code, name) VALUES "
                            "(1, '9', 'PIB'), (2, '10', 'JMBG'), (5, '12', 'Pasoš')";

// A register that answers when the test says so.
class FakeRegister : public PublicSubjectRegisterClient
{
    Q_OBJECT

public:
    // The address is a placeholder for the base class; the override of getSubjectInfo() below
    // sends nothing to it.
    explicit FakeRegister(const QString &name)
        : PublicSubjectRegisterClient(QStringLiteral("http://127.0.0.1:9/"), nullptr)
    {
        // The dialog uses this name as the text of the menu entry, and the log messages start with
        // it.
        setObjectName(name);
    }
    // The numbers of accepted searches in order; a search refused by the base class adds nothing.
    QStringList asked;

protected slots:
    // Stands in for the network request. Since it only notes the number, the search stays active
    // until the test calls notifyCompleted() with the answer.
    void getSubjectInfo(QString pib) override { asked << pib; }
};

// Wraps the dialog and finds its widgets by object name. A renamed widget gives a null pointer,
// not a compile error. The dialog is built together with this struct, so whatever it reads at
// construction has to be in place before.
struct Form
{
    SubjectEditForm dialog;
    QLineEdit *line(const char *name) { return dialog.findChild<QLineEdit *>(name); }
    QPlainTextEdit *text(const char *name) { return dialog.findChild<QPlainTextEdit *>(name); }
    QRadioButton *radio(const char *name) { return dialog.findChild<QRadioButton *>(name); }
    QComboBox *identityType() { return dialog.findChild<QComboBox *>("identityType"); }
    QToolButton *button(const char *name) { return dialog.findChild<QToolButton *>(name); }
    QMenu *menu() { return dialog.findChild<QMenu *>(); }
    ActiveIcon *searchIcon() { return dialog.findChild<ActiveIcon *>("searchIcon"); }
};

// Empties the file first, so keys from an earlier data row cannot leak in. The settings object
// writes to disk when it goes out of scope, which is before the caller builds its dialog.
void writeSettings(const QVariantMap &values)
{
    QSettings settings("./data/settings.ini", QSettings::IniFormat);
    settings.clear();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
}

} // namespace

// The order of set-up matters throughout: database fixture, then identity types, settings and
// register clients, and the dialog last, because it takes its defaults, combo box entries and
// search menu from them when built. Tests then work the widgets and look at the result in the
// Subject record, the table, the settings file or the log.
class TestSubjectEditForm : public QObject
{
    Q_OBJECT

private slots:
    void defaultsFromSettings_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<bool>("typeId1");
        // A row of the combo box, not an id: the stored id 5 selects row 2, an unknown id 99
        // selects nothing (-1), and without a stored id row 0 is current.
        QTest::addColumn<int>("identityRow");
        QTest::newRow("no settings file") << QVariantMap() << false << 0;
        QTest::newRow("legal entity") << QVariantMap{{"subject/type", 1}} << true << 0;
        QTest::newRow("natural person") << QVariantMap{{"subject/type", 2}} << false << 0;
        QTest::newRow("stored identity type") << QVariantMap{{"subject/identity_type_id", 5}} << false << 2;
        QTest::newRow("missing identity type") << QVariantMap{{"subject/identity_type_id", 99}} << false << -1;
    }
    void defaultsFromSettings()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(bool, typeId1);
        QFETCH(int, identityRow);
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(identityTypes));
        if (!settings.isEmpty())
            writeSettings(settings);
        Form form;
        QCOMPARE(form.dialog.windowTitle(), QStringLiteral("Form"));
        QCOMPARE(form.radio("typeId1")->isChecked(), typeId1);
        QCOMPARE(form.identityType()->currentIndex(), identityRow);
        // isHidden() is asked instead of isVisible(), because the dialog is never shown and
        // isVisible() would be false for any widget in it.
        QVERIFY(!form.identityType()->isHidden());
        QCOMPARE(form.dialog.findChild<QLabel *>("identity")->text(), QString());
        QVERIFY(form.line("code")->actions().isEmpty()); // no register client

        // A new subject has no kind of its own: it shows a natural person;
        // the preselected identity type stays.
        Subject subject;
        // Overrides the kind taken from the settings: in the "legal entity" row typeId1 was
        // checked a moment ago, and now typeId2 is.
        form.dialog.setSubject(&subject);
        QVERIFY(form.radio("typeId2")->isChecked());
        QCOMPARE(form.identityType()->currentIndex(), identityRow);
    }

    void withoutIdentityTypes()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        Form form;
        // With no rows in identity_type there is nothing to choose, so the combo box is hidden and
        // the label takes over.
        QVERIFY(form.identityType()->isHidden());
        QCOMPARE(form.dialog.findChild<QLabel *>("identity")->text(), QStringLiteral("PIB/JMBG"));
        Subject subject;
        form.dialog.setSubject(&subject);
        form.line("name")->setText("Bez vrste");
        form.button("accept")->click();
        // contains() tells a key that was never written from one written with an empty value; the
        // column must not be touched at all.
        QVERIFY(!subject.contains("identity_type_id"));
        QVERIFY(!subject.contains("contact")); // central-server fields were not shown
    }

    void acceptWritesTheSubject_data() { DbFixture::addEngineRows(); }
    void acceptWritesTheSubject()
    {
        MASTER_FIXTURE(db);
        QVERIFY(db.exec(identityTypes));
        Form form;
        // Without this call accept leaves the contact out of the record, as withoutIdentityTypes()
        // checks. The type and status lines stay hidden even so.
        form.dialog.showSyncFields();
        QVERIFY(form.line("type")->isHidden() && form.line("status")->isHidden());
        QVERIFY(!form.line("contact")->isHidden());
        Subject subject;
        form.dialog.setSubject(&subject);
        // Row 1 is the identity type with id 2, and the radio button below stands for kind 1,
        // hence the "2|1|" at the start of the stored row.
        form.identityType()->setCurrentIndex(1);
        form.radio("typeId1")->setChecked(true);
        form.line("code")->setText("02611473");
        form.line("name")->setText("Mont d.o.o.");
        form.text("address")->setPlainText("Bulevar 1\nPodgorica");
        form.line("contact")->setText("Ana");
        form.line("phone")->setText("+382 20 123");
        form.button("accept")->click();
        QCOMPARE(form.dialog.result(), int(QDialog::Accepted));

        // Values only the central server keeps travel in the record; empty
        // fields leave their columns to the table.
        QCOMPARE(subject.value("contact").toString(), QStringLiteral("Ana"));
        QCOMPARE(subject.value("email").toString(), QString());
        // Shown central-server fields go into the record even when empty, whereas an empty vat,
        // status or type gets no key.
        QVERIFY(subject.contains("note"));
        QVERIFY(!subject.contains("vat") && !subject.contains("status") && !subject.contains("type"));
        QVERIFY(subject.dbSave());
        // The 1 before the last value is the result of vat IS NULL. Neither vat nor status was in
        // the record, so vat stayed NULL and "aktivan" came from the table itself.
        QCOMPARE(db.cli(QString("SELECT identity_type_id, type_id, code, name, phone, vat IS NULL, status FROM subject "
                                "WHERE id = %1").arg(subject.id())),
                 QStringList{"2|1|02611473|Mont d.o.o.|+382 20 123|1|aktivan"});
        // The line feed is turned into a slash, so the two address lines come back as one line of
        // output.
        QCOMPARE(db.cli(QString("SELECT REPLACE(address, CHAR(10), '/') FROM subject WHERE id = %1").arg(subject.id())),
                 QStringList{"Bulevar 1/Podgorica"});
    }

    void emptyFieldsKeepStoredValues_data() { DbFixture::addEngineRows(); }
    void emptyFieldsKeepStoredValues()
    {
        MASTER_FIXTURE(db);
        QVERIFY(db.exec("INSERT INTO subject (id, type_id, name, code, vat, status) "
                        "VALUES (7, 2, 'Staro', '111', '40/31-00', 'neaktivan')"));
        Subject subject;
        subject.dbLoad(7);
        Form form;
        form.dialog.setSubject(&subject);
        QCOMPARE(form.line("id")->text(), QStringLiteral("7"));
        QCOMPARE(form.line("vat")->text(), QStringLiteral("40/31-00"));
        QCOMPARE(form.line("status")->text(), QStringLiteral("neaktivan"));
        QVERIFY(form.radio("typeId2")->isChecked());
        // An empty field writes no key, so the save leaves the column alone and "40/31-00" is
        // still there at the end. Clearing a field here does not erase the stored value.
        form.line("vat")->clear();
        form.line("name")->setText("Novo");
        form.button("accept")->click();
        QVERIFY(subject.dbSave());
        QCOMPARE(db.cli("SELECT name, vat, status FROM subject WHERE id = 7"), QStringList{"Novo|40/31-00|neaktivan"});

        // A null subject empties the fields and checks typeId1, unlike a new Subject, for which
        // typeId2 is checked.
        form.dialog.setSubject(nullptr);
        QVERIFY(form.radio("typeId1")->isChecked());
        QCOMPARE(form.line("name")->text(), QString());
        QCOMPARE(form.line("id")->text(), QString());
    }

    void savesDefaults()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        QVERIFY(db.exec(identityTypes));
        {
            // The block destroys the dialog before the file is read, and the second dialog below
            // starts afresh from what this one saved.
            Form form;
            form.radio("typeId1")->setChecked(true);
            form.identityType()->setCurrentIndex(1);
            form.button("saveDefault")->click();
        }
        QSettings settings("./data/settings.ini", QSettings::IniFormat);
        QCOMPARE(settings.value("subject/type").toInt(), 1);
        QCOMPARE(settings.value("subject/identity_type_id").toInt(), 2);
        {
            Form form;
            QVERIFY(form.radio("typeId1")->isChecked());
            QCOMPARE(form.identityType()->currentIndex(), 1);
            // No identity type current: only the kind is written.
            form.radio("typeId2")->setChecked(true);
            // With no current entry there is no id to store, so the 2 from the first save has to
            // remain while the kind changes from 1 to 2.
            form.identityType()->setCurrentIndex(-1);
            form.button("saveDefault")->click();
        }
        // Brings in changes made to the file after this settings object was opened.
        settings.sync();
        QCOMPARE(settings.value("subject/type").toInt(), 2);
        QCOMPARE(settings.value("subject/identity_type_id").toInt(), 2);
    }

    void registerSearchFillsNameAndAddress()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        // Both registers have to exist before the dialog: the search action and its menu are built
        // from the clients alive at that moment, in order of construction, so entry 0 is CRPS and
        // entry 1 is NBS.
        FakeRegister crps("CRPS");
        FakeRegister nbs("NBS");
        Form form;
        QCOMPARE(form.line("code")->actions().size(), 1);
        QAction *search = form.line("code")->actions().first();
        QCOMPARE(search->toolTip(), QStringLiteral("Pretraga javnog registra"));
        QMenu *menu = form.menu();
        QVERIFY(menu);
        QStringList entries;
        for (QAction *entry : menu->actions())
            entries << entry->text();
        QCOMPARE(entries, (QStringList{"CRPS", "NBS"}));

        Subject subject;
        form.dialog.setSubject(&subject);
        // Characters special in XML must reach the client untouched; escaping is not the dialog's
        // work.
        form.line("code")->setText("03'<&>\"");
        form.line("vat")->setText("VAT-1");
        menu->actions().at(1)->trigger();
        QCOMPARE(nbs.asked, QStringList{"03'<&>\""});
        QVERIFY(crps.asked.isEmpty());
        QVERIFY(form.searchIcon()->isBlinking()); // clock while the register works

        // Only the name and the address are taken over. The number and the VAT typed by the user
        // stay, and the city is ignored.
        nbs.notifyCompleted({{"name", "Mont d.o.o."}, {"address", "Bulevar 1"}, {"City", "Beograd"}});
        QCOMPARE(form.line("name")->text(), QStringLiteral("Mont d.o.o."));
        QCOMPARE(form.text("address")->toPlainText(), QStringLiteral("Bulevar 1"));
        QCOMPARE(form.line("code")->text(), QStringLiteral("03'<&>\""));
        QCOMPARE(form.line("vat")->text(), QStringLiteral("VAT-1"));
        QVERIFY(!form.searchIcon()->isBlinking()); // steady check mark

        // The other register answers the same way; a missing address empties it.
        menu->actions().at(0)->trigger();
        crps.notifyCompleted({{"name", "Drugi"}});
        QCOMPARE(form.line("name")->text(), QStringLiteral("Drugi"));
        QCOMPARE(form.text("address")->toPlainText(), QString());

        LogCapture log;
        menu->actions().at(0)->trigger();
        // An empty map means that nothing was found: the dialog logs it, shows the error mark and
        // keeps the name from the search before.
        crps.notifyCompleted({});
        QVERIFY(log.contains(QtCriticalMsg, "CRPS Nije pronađen subjekat sa traženim PIB-om"));
        QVERIFY(form.searchIcon()->isBlinking()); // error mark
        QCOMPARE(form.line("name")->text(), QStringLiteral("Drugi"));

        // An empty number is refused by the client: no search, no icon change.
        form.line("code")->clear();
        menu->actions().at(0)->trigger();
        // Still the two accepted CRPS searches from above; the third trigger, with the empty
        // number, did not reach getSubjectInfo().
        QCOMPARE(crps.asked.size(), 2);
    }

    // Against the register imitation: a register that stays silent ends
    // the search after the client's time-out, and the next one goes through.
    void silentRegisterThenAnswer()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        PythonServer server("subjects/register_peer.py", {"--user", "u", "--password", "p", "--licence", "l"});
        CRPSClient crps;
        crps.setObjectName("CRPS");
        crps.setServiceUrl(QString("http://127.0.0.1:%1/ServiceCrpsRegistar_noMBR.svc?singleWsdl").arg(server.port()));
        crps.setUsername("u");
        crps.setPassword("p");
        crps.setTimeout(300);
        Form form;
        QAction *entry = form.menu()->actions().at(0);

        LogCapture log;
        form.line("code")->setText("silent");
        entry->trigger();
        // The client ends a timed-out search with an empty map, so the dialog reports it just like
        // a number the register does not know.
        QTRY_VERIFY(log.contains(QtCriticalMsg, "CRPS Nije pronađen subjekat sa traženim PIB-om"));
        QVERIFY(!PublicSubjectRegisterClient::activeClient());

        // The answered look-ups get time enough for a busy machine.
        crps.setTimeout(10000);
        form.line("code")->setText("02000001");
        entry->trigger();
        // The wait is longer than the client's ten seconds, so even a search that times out has
        // ended before the test gives up.
        QTRY_COMPARE_WITH_TIMEOUT(form.line("name")->text(), QStringLiteral("Pelkari d.o.o."), 15000);
        QCOMPARE(form.text("address")->toPlainText(), QStringLiteral("Njegoseva 1"));

        // Markup in the number reaches the register as text and comes back.
        form.line("code")->setText("03'<&>\"");
        entry->trigger();
        // The expected name differs from the one already in the field, so the wait cannot succeed
        // on the previous answer.
        QTRY_COMPARE_WITH_TIMEOUT(form.line("name")->text(), QStringLiteral("Echo 03'<&>\""), 15000);
    }

    void answerAfterTheDialogIsGone()
    {
        MasterFixture db(DbFixture::Sqlite);
        QVERIFY(db.isValid());
        FakeRegister crps("CRPS");
        {
            // The dialog dies at the end of this block with its search still active in the client,
            // which outlives it.
            Form form;
            form.line("code")->setText("02611473");
            form.menu()->actions().at(0)->trigger();
            QCOMPARE(crps.asked.size(), 1);
        }
        QSignalSpy completed(&crps, &PublicSubjectRegisterClient::searchCompleted);
        // The late answer must reach the remaining listeners without touching the destroyed
        // dialog, and it must free the slot for the next search.
        crps.notifyCompleted({{"name", "Kasno"}});
        QCOMPARE(completed.count(), 1);
        QVERIFY(!PublicSubjectRegisterClient::activeClient());
    }
};

QTEST_MAIN(TestSubjectEditForm)
#include "tst_subjecteditform.moc"
