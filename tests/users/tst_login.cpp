// The login dialog against table "user" on both engines; hashes come from
// python's hashlib.
#include "LogCapture.h"
#include "ModalHelper.h"
#include "Prijava.h"
#include "User.h"
#include "UsersFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// Finds the dialog's widgets by object name, so a widget renamed in the dialog shows up here as a
// null pointer, not as a compile error. The pointers belong to the dialog: a Form must not be used
// after its dialog is gone.
struct Form {
    explicit Form(Prijava &dialog)
        : user(dialog.findChild<QLineEdit *>("Korisnik"))
        , password(dialog.findChild<QLineEdit *>("Lozinka"))
        , error(dialog.findChild<QLabel *>("error"))
        , list(dialog.findChild<QTableView *>("TVidljivi"))
        , login(dialog.findChild<QPushButton *>("Prijavi"))
        , cancel(dialog.findChild<QPushButton *>("Odustani"))
    {
    }
    // Tells a missing widget apart from a failing check; the tests that skip this call dereference
    // the pointers directly.
    bool complete() const { return user && password && error && list && login && cancel; }
    // Reads column 0 in the model's own row order, unsorted, so comparing the result checks the
    // order of the names as well as the names.
    QStringList listed() const
    {
        QStringList names;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            names << list->model()->index(row, 0).data().toString();
        return names;
    }
    QLineEdit *user;
    QLineEdit *password;
    QLabel *error;
    QTableView *list;
    QPushButton *login;
    QPushButton *cancel;
};

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void listOrder_data() { DbFixture::addEngineRows(); }
    void listOrder()
    {
        USERS_FIXTURE(fx);
        const int ana = fx.addUser("ana", "a");
        const int boris = fx.addUser("boris", "b");
        fx.addUser("cica", "c");
        fx.addUser("bez", "d");
        // The fourth argument is the active flag and the fifth the listed flag: "skriven" is
        // active but hidden, "neaktivan" would be listed but is inactive. Neither may appear in
        // the expected list.
        fx.addUser("skriven", "e", 0, true, false);
        fx.addUser("neaktivan", "f", 0, false, true);
        // The order of these two calls matters. The shift of ana is the later one, so she comes
        // before boris, and both come before "bez", although "bez" sorts before "boris" by name.
        fx.addShift(boris);
        fx.addShift(ana);
        Prijava dialog;
        Form form(dialog);
        QVERIFY(form.complete());
        // The latest shift's user first, then users with none by name.
        QCOMPARE(form.listed(), QStringList({"ana", "boris", "bez", "cica"}));
        // 0 means that nobody has logged in; callers see the same value after a refusal or a
        // cancel.
        QCOMPARE(dialog.userId, 0);
        QCOMPARE(dialog.objectName(), QString("Prijava"));
        QVERIFY(form.login->isDefault());
    }

    void loginByPassword_data() { DbFixture::addEngineRows(); }
    void loginByPassword()
    {
        USERS_FIXTURE(fx);
        // The password has characters outside ASCII and a space, so login works only if the stored
        // hash and the dialog's hash are built from the same bytes.
        const int id = fx.addUser("marko", "Šifra€ 1");
        const int hidden = fx.addUser("skriven", "tajna", 0, true, false);
        fx.addUser("neaktivan", "tajna", 0, false, true);

        LogCapture log;
        Prijava dialog;
        Form form(dialog);
        dialog.show();
        form.user->setText("marko");
        form.password->setText("Šifra€ 1");
        // click() runs the connected slots before it returns, so the result can be checked on the
        // next line without waiting for events.
        form.login->click();
        QCOMPARE(dialog.userId, id);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QVERIFY(form.error->text().isEmpty());
        QVERIFY(log.contains(QtInfoMsg, "Prijavljen korisnik: marko"));
        // Searches the whole captured log, not just the login line, because the password must not
        // appear in a message of any level.
        QVERIFY(!log.dump().contains(QString::fromUtf8("Šifra€")));

        // Not listed, but an active user logs in by typing the name.
        Prijava second;
        // This dialog is never shown: click() works on an enabled button whether or not it is
        // visible.
        Form other(second);
        other.user->setText("skriven");
        other.password->setText("tajna");
        other.login->click();
        QCOMPARE(second.userId, hidden);
    }

    void refused_data()
    {
        // The values streamed into each row below must follow the order and the types of these
        // columns.
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // The text only labels the rows; the number selects the engine. Two engines with three
        // cases each give six runs.
        const QList<QPair<const char *, int>> engines{{"sqlite", DbFixture::Sqlite}, {"mysql", DbFixture::Mysql}};
        for (const auto &engine : engines) {
            const QByteArray e(engine.first);
            QTest::newRow(e + " wrong password") << engine.second << "marko" << "pogresna";
            // The password is right and only the first letter's case differs, so the refusal must
            // come from comparing the name. MySQL's usual collations ignore case, which makes this
            // row matter most there.
            QTest::newRow(e + " other case") << engine.second << "Marko" << "tajna";
            // Again the right password, so only the inactive flag can cause the refusal.
            QTest::newRow(e + " inactive") << engine.second << "neaktivan" << "tajna";
        }
    }
    void refused()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        USERS_FIXTURE(fx);
        fx.addUser("marko", "tajna");
        fx.addUser("neaktivan", "tajna", 0, false, true);
        LogCapture log;
        Prijava dialog;
        Form form(dialog);
        dialog.show();
        form.user->setText(user);
        form.password->setText(password);
        form.login->click();
        QCOMPARE(dialog.userId, 0);
        QVERIFY(dialog.isVisible());
        // The wording is the same for a wrong password, a wrong case and an inactive user; only
        // the name as typed is added.
        QCOMPARE(form.error->text(), "Pogresno korisnicko ime/lozinka: " + user);
        QVERIFY(log.contains(QtCriticalMsg, "Prijava Pogresno korisnicko ime/lozinka: " + user));
        // Typing clears the message; cancelling leaves the caller with 0.
        form.password->setText("x");
        QVERIFY(form.error->text().isEmpty());
        form.cancel->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.userId, 0);
    }

    void listAndForcedUser()
    {
        // There is no matching _data function, so this runs once, on SQLite.
        UsersFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        // The two passwords differ, so a login checked against the wrong user fails instead of
        // passing by chance.
        const int ana = fx.addUser("ana", "a1");
        const int boris = fx.addUser("boris", "b1");
        {
            Prijava dialog;
            Form form(dialog);
            dialog.show();
            // A widget has keyboard focus only while its window is active; without this wait the
            // hasFocus() check below could fail for no fault of the dialog.
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            // A click takes the name and moves to the password, selected.
            form.password->setText("staro");
            // visualRect() answers in viewport coordinates, so the click has to go to the
            // viewport, not to the view. With no shifts the list is in name order: row 0 is ana,
            // row 1 is boris.
            const QRect first = form.list->visualRect(form.list->model()->index(0, 0));
            QTest::mouseClick(form.list->viewport(), Qt::LeftButton, {}, first.center());
            QCOMPARE(form.user->text(), QString("ana"));
            QVERIFY(form.password->hasFocus());
            // The old text is selected so that typing replaces it rather than adding to it.
            QCOMPARE(form.password->selectedText(), QString("staro"));
            // A double click with the right password logs in at once.
            form.password->setText("b1");
            const QRect second = form.list->visualRect(form.list->model()->index(1, 0));
            // A real double click: a click, then the double-click event.
            QTest::mouseClick(form.list->viewport(), Qt::LeftButton, {}, second.center());
            // The right password is already in the field, so this shows that a single click only
            // picks the name.
            QCOMPARE(dialog.userId, 0);
            QTest::mouseDClick(form.list->viewport(), Qt::LeftButton, {}, second.center());
            QCOMPARE(dialog.userId, boris);
        }
        {
            // Declared before the dialog, and so destroyed after it: the dialog is handed the
            // address of this object.
            User forced;
            forced.dbLoad(ana);
            Prijava dialog;
            Form form(dialog);
            dialog.setForcedUser(&forced);
            dialog.setCancelText("Odjavi");
            QVERIFY(!form.user->isEnabled());
            QVERIFY(!form.list->isEnabled());
            QCOMPARE(form.user->text(), QString("ana"));
            QCOMPARE(form.cancel->text(), QString("Odjavi"));
            // This is the password of boris. It is valid for another user but not for the forced
            // one, so the id stays 0; the same dialog then accepts ana's own password.
            form.password->setText("b1");
            form.login->click();
            QCOMPARE(dialog.userId, 0);
            form.password->setText("a1");
            form.login->click();
            QCOMPARE(dialog.userId, ana);
        }
    }

    // The first login by keyboard alone, run as start-up runs it: the name
    // field has the keyboard, Tab moves on to the password, and Enter there
    // logs in. A suggested name (a continuing shift) starts in the
    // password instead.
    void keyboardStartsInName_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("typed");
        // The first row types the name and presses Tab. The second has nothing to type, so the
        // handler goes straight to the password.
        QTest::newRow("first login") << QString() << "Korisnik" << "ana";
        QTest::newRow("continuing shift") << "ana" << "Lozinka" << QString();
    }

    void keyboardStartsInName()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, focused);
        QFETCH(QString, typed);
        UsersFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        const int ana = fx.addUser("ana", "a1");
        fx.addUser("boris", "b1");
        Prijava dialog;
        if (!suggested.isEmpty())
            dialog.suggestUser(suggested);
        // Filled in the handler and compared after exec(). A failing QCOMPARE returns only from
        // the function it stands in, so inside the lambda it would not end the test.
        QString startedIn;
        // Has to be registered before exec(), which blocks until the dialog closes; the handler
        // runs inside that call.
        ModalHelper::onNextModal([&](QWidget *shown) {
            if (!QTest::qWaitForWindowActive(shown))
                qWarning() << "the login dialog did not become the active window";
            // With no focused widget the name stays empty, which matches neither expected field,
            // so the comparison after exec() fails.
            startedIn = shown->focusWidget() ? shown->focusWidget()->objectName() : QString();
            // Closing the dialog here lets exec() return, so a wrong start field ends in a failed
            // comparison and not in a hang.
            if (startedIn != focused) {
                dialog.reject();
                return;
            }
            if (!typed.isEmpty()) {
                QTest::keyClicks(shown->focusWidget(), typed);
                QTest::keyClick(shown->focusWidget(), Qt::Key_Tab);
            }
            // The focus widget is asked for again because Tab has moved it in the first row; in
            // the second row it was the password field from the start.
            QTest::keyClicks(shown->focusWidget(), "a1");
            QTest::keyClick(shown->focusWidget(), Qt::Key_Return);
            // A refused login leaves the dialog open, and exec() would then wait forever.
            // Rejecting it leaves userId at 0, and the last comparison reports the failure.
            if (dialog.isVisible())
                dialog.reject();
        });
        dialog.exec();
        QCOMPARE(startedIn, focused);
        QCOMPARE(dialog.userId, ana);
    }

    void statementFails()
    {
        UsersFixture fx(DbFixture::Sqlite);
        QVERIFY(fx.isValid());
        Prijava dialog;
        Form form(dialog);
        // Renamed only after the dialog is built, so the statement that fails is the search made
        // at login.
        QVERIFY(fx.exec("ALTER TABLE user RENAME TO former_user"));
        form.user->setText("ana");
        form.login->click();
        // Only the start of the message is compared, and the full text is printed on failure. The
        // prefix differs from the one for a wrong password, so a broken query is not reported as a
        // bad login.
        QVERIFY2(form.error->text().startsWith("Greska pretrage korisnika "), qPrintable(form.error->text()));
        QCOMPARE(dialog.userId, 0);
    }
};

// Creates the application object that widgets need. The moc include after it is required because a
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
