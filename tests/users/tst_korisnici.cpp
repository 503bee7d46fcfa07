// User administration on both engines; digests are checked with python's
// hashlib and logins with the real dialog.
#include "AdminRight.h"
#include "DialogAnswerer.h"
#include "Korisnici.h"
#include "LogCapture.h"
#include "Prijava.h"
#include "UsersFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

struct Form {
    explicit Form(Korisnici &dialog)
        : view(dialog.findChild<QTableView *>("TabelaKorisnici"))
        , username(dialog.findChild<QLineEdit *>("username"))
        , password(dialog.findChild<QLineEdit *>("password"))
        , flags(dialog.findChild<QLineEdit *>("flags"))
        , visible(dialog.findChild<QCheckBox *>("visible"))
        , active(dialog.findChild<QCheckBox *>("active"))
        , dialog(dialog)
    {
    }
    void press(const char *button) { dialog.findChild<QToolButton *>(QLatin1String(button))->click(); }
    // Selects the list row of a user name.
    bool pick(const QString &name)
    {
        auto *model = view->model();
        const int column = static_cast<QSqlTableModel *>(model)->fieldIndex("username");
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, column).data().toString() == name) {
                view->selectRow(row);
                return true;
            }
        }
        return false;
    }
    QTableView *view;
    QLineEdit *username;
    QLineEdit *password;
    QLineEdit *flags;
    QCheckBox *visible;
    QCheckBox *active;
    Korisnici &dialog;
};

int login(const QString &user, const QString &password)
{
    Prijava dialog;
    dialog.findChild<QLineEdit *>("Korisnik")->setText(user);
    dialog.findChild<QLineEdit *>("Lozinka")->setText(password);
    dialog.findChild<QPushButton *>("Prijavi")->click();
    return dialog.userId;
}

} // namespace

class TestKorisnici : public QObject
{
    Q_OBJECT

private slots:
    void columnsAndGate()
    {
        UsersFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        fx.addUser("ana", "a1");
        // Without the right nothing opens, and a made dialog does not show.
        LogCapture log;
        QVERIFY(!Korisnici::showAdministration());
        QVERIFY(log.contains(QtCriticalMsg, "potrebna su administratorska prava"));
        {
            Korisnici dialog;
            dialog.show();
            QVERIFY(!dialog.isVisible());
            QVERIFY(!dialog.isEnabled());
        }
        AdminRight::setGranted(true);
        Korisnici *dialog = Korisnici::showAdministration();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QString("Administracija korisnika"));
        // Columns chosen by name: no password, hash or token column.
        auto *model = static_cast<QSqlTableModel *>(dialog->findChild<QTableView *>()->model());
        QStringList shown;
        QStringList headers;
        for (int i = 0; i < model->columnCount(); ++i) {
            if (!dialog->findChild<QTableView *>()->isColumnHidden(i)) {
                shown << model->record().fieldName(i);
                headers << model->headerData(i, Qt::Horizontal).toString();
            }
        }
        QCOMPARE(shown, QStringList({"id", "name", "username", "email", "flags", "visible", "active"}));
        // Under the users' display names (the source texts without a
        // catalogue); the id has none.
        QCOMPARE(headers, QStringList({"id", "Name", "Username", "e-mail", "Flags", "Visible", "Active"}));
        // Losing the right closes the window.
        QPointer<Korisnici> guard(dialog);
        AdminRight::setGranted(false);
        QVERIFY(!dialog->isVisible());
        QTRY_VERIFY(!guard);
    }

    void save_data() { DbFixture::addEngineRows(); }
    void save()
    {
        USERS_FIXTURE(fx);
        AdminRight::setGranted(true);
        fx.addUser("ana", "a1");
        const QString stored = UsersFixture::md5("a1");
        Korisnici dialog;
        Form form(dialog);

        // Untouched password: the stored digest stays.
        QVERIFY(form.pick("ana"));
        QCOMPARE(form.password->text(), stored);
        QCOMPARE(form.password->echoMode(), QLineEdit::Password);
        form.flags->setText("-1");
        form.press("Sacuvaj");
        QCOMPARE(fx.clientValue("SELECT password_hash FROM user WHERE username = 'ana'"), stored);
        QCOMPARE(fx.clientValue("SELECT flags FROM user WHERE username = 'ana'"), QString("-1"));
        QVERIFY(form.username->text().isEmpty());
        QVERIFY(dialog.lastError().isEmpty());

        // Rights that are no whole 32-bit number are refused with the reason
        // and nothing is saved: never stored as no rights at all.
        QVERIFY(form.pick("ana"));
        QCOMPARE(form.flags->text(), QString("-1"));
        form.password->setText("Nova šifra");
        for (const char *typed : {"99999999999", "abc", "1,5"}) {
            form.flags->setText(typed);
            DialogAnswerer::instance()->answer("pravaNisuBroj", "Ok");
            form.press("Sacuvaj");
            QCOMPARE(DialogAnswerer::instance()->pending(), 0);
            QVERIFY2(dialog.lastError().startsWith(QStringLiteral("Prava: \"%1\"").arg(typed)), qPrintable(dialog.lastError()));
            QCOMPARE(fx.clientValue("SELECT flags FROM user WHERE username = 'ana'"), QString("-1"));
            QCOMPARE(fx.clientValue("SELECT password_hash FROM user WHERE username = 'ana'"), stored);
            // The form keeps what was typed, to be corrected.
            QCOMPARE(form.flags->text(), QString(typed));
        }

        // Rights are shown as stored; a new password is hashed from UTF-8;
        // an empty rights field gives none.
        form.flags->clear();
        form.press("Sacuvaj");
        QCOMPARE(fx.clientValue("SELECT password_hash FROM user WHERE username = 'ana'"), UsersFixture::md5("Nova šifra"));
        QCOMPARE(fx.clientValue("SELECT flags FROM user WHERE username = 'ana'"), QString("0"));
        QVERIFY(login("ana", "Nova šifra") != 0);

        // An emptied field stores the digest of the empty text.
        QVERIFY(form.pick("ana"));
        form.password->clear();
        form.flags->setText("3");
        form.press("Sacuvaj");
        QCOMPARE(fx.clientValue("SELECT password_hash FROM user WHERE username = 'ana'"), UsersFixture::md5(""));
        QCOMPARE(fx.clientValue("SELECT flags FROM user WHERE username = 'ana'"), QString("3"));

        // Saving with nothing selected finds no row and says so.
        LogCapture log;
        form.username->setText("niko");
        form.press("Sacuvaj");
        QVERIFY2(dialog.lastError().contains("nije pronadjen"), qPrintable(dialog.lastError()));
        QCOMPARE(fx.clientValue("SELECT COUNT(*) FROM user"), QString("1"));
        QVERIFY(!log.contains("Promijenjeni podaci za korisnika"));
    }

    void add_data() { DbFixture::addEngineRows(); }
    void add()
    {
        USERS_FIXTURE(fx);
        AdminRight::setGranted(true);
        fx.addUser("ana", "a1");
        Korisnici dialog;
        Form form(dialog);

        // A selected user's shown digest is no password for a new user.
        QVERIFY(form.pick("ana"));
        form.username->setText("kopija");
        form.press("Dodaj");
        QVERIFY(!dialog.lastError().isEmpty());
        QCOMPARE(fx.clientValue("SELECT COUNT(*) FROM user"), QString("1"));
        QVERIFY(form.username->text().isEmpty());

        form.username->setText("novi");
        form.password->setText("Lozinka 1");
        form.flags->setText("1");
        form.active->setCheckState(Qt::PartiallyChecked);
        form.press("Dodaj");
        QVERIFY2(dialog.lastError().isEmpty(), qPrintable(dialog.lastError()));
        QCOMPARE(fx.db().clientRows("SELECT password_hash, flags, active, visible FROM user WHERE username = 'novi'"),
                 QStringList(UsersFixture::md5("Lozinka 1") + "\t1\t1\t0"));
        QVERIFY(login("novi", "Lozinka 1") != 0);

        // A taken name fails on the unique key; nothing is added.
        LogCapture log;
        form.username->setText("novi");
        form.password->setText("x");
        form.press("Dodaj");
        QVERIFY(!dialog.lastError().isEmpty());
        QCOMPARE(log.count(QtCriticalMsg, dialog.lastError()), 1);
        QVERIFY(log.contains(QtWarningMsg, "INSERT INTO user"));
        QCOMPARE(fx.clientValue("SELECT COUNT(*) FROM user"), QString("2"));
    }

    void remove_data() { DbFixture::addEngineRows(); }
    void remove()
    {
        USERS_FIXTURE(fx);
        AdminRight::setGranted(true);
        fx.addUser("ana", "a1");
        fx.addUser("boris", "b1");
        Korisnici dialog;
        Form form(dialog);

        // Nothing selected: nobody to delete, and that is reported.
        DialogAnswerer::instance()->answer("brisanjeKorisnika", "obrisi");
        form.press("Obrisi");
        QVERIFY(dialog.lastError().contains("nije pronadjen"));

        QVERIFY(form.pick("boris"));
        DialogAnswerer::instance()->answer("brisanjeKorisnika", "odustani");
        form.press("Obrisi");
        QCOMPARE(fx.clientValue("SELECT COUNT(*) FROM user"), QString("2"));
        QVERIFY(form.username->text().isEmpty());

        QVERIFY(form.pick("boris"));
        DialogAnswerer::instance()->answer("brisanjeKorisnika", "obrisi");
        LogCapture log;
        form.press("Obrisi");
        QVERIFY(log.contains("Obrisan korisnik: boris"));
        QCOMPARE(fx.clientValue("SELECT username FROM user"), QString("ana"));
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
    }
};

QTEST_MAIN(TestKorisnici)
#include "tst_korisnici.moc"
