// The user menu on an SQLite file: logins run through the real dialog.
#include "ActiveMask.h"
#include "AdminRight.h"
#include "DialogAnswerer.h"
#include "LoginAnswer.h"
#include "ModalHelper.h"
#include "ShiftForm.h"
#include "Shift.h"
#include "User.h"
#include "UserMenu.h"
#include "UsersFixture.h"

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// The text of each message box that shows, read as it shows: the
// dialog answerer presses its button after that.
class ShownBoxes : public QObject
{
public:
    // A filter on the application object sees the events of every object in its thread, so boxes
    // created deep inside the menu's code are caught too. Qt drops the filter when this object is
    // destroyed.
    ShownBoxes() { qApp->installEventFilter(this); }
    // One "objectName:text" entry per shown box, in the order of showing.
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched))
                texts << box->objectName() + QLatin1Char(':') + box->text();
        }
        // Only observes: the event is passed on, never consumed, so the box still shows and can be
        // answered.
        return QObject::eventFilter(watched, event);
    }
};

// The menu's slots open modal dialogs and return only when these close. A test therefore sets up
// the answer first, then triggers the action, and checks the table, the current user and the exit
// signal afterwards.
class TestUserMenu : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<UsersFixture> m_fx;
    int m_ana = 0;
    int m_boris = 0;
    int m_shift = 0;

    // The column text goes into the statement unchanged, so it can be an expression:
    // "active_user_id IS NULL" yields "1" or "0". The column `end` needs its backquotes because
    // END is an SQL keyword.
    QString shiftValue(const QString &column, int id) const
    {
        return m_fx->clientValue(QString("SELECT %1 FROM shift WHERE id = %2").arg(column).arg(id));
    }

    // Finds the action by object name and runs it as a click on the menu entry would. The name
    // must exist, since the result of findChild() is used unchecked.
    static void trigger(UserMenu &menu, const char *name)
    {
        menu.findChild<QAction *>(QLatin1String(name))->trigger();
    }

private slots:
    void init()
    {
        m_fx.reset(new UsersFixture(DbFixture::Sqlite));
        QVERIFY(m_fx->isValid());
        m_ana = m_fx->addUser("ana", "a1");
        // The only administrator here; the visibility test at the end depends on that.
        m_boris = m_fx->addUser("boris", "b1", User::Administrator);
        m_shift = m_fx->addShift(m_ana, "kasa-1");
        UsersFixture::reloadUsers();
        // User::current() is shared by the whole process, so loading ana here also undoes whatever
        // login the previous test left behind.
        User::current()->load(m_ana);
    }
    void cleanup() { m_fx.reset(); }

    void entriesAndToolBar()
    {
        UserMenu menu;
        QStringList entries;
        // Separators are written as "-", so the expected list fixes the grouping and the order as
        // well as the texts.
        for (QAction *action : menu.actions())
            entries << (action->isSeparator() ? QString("-") : action->text());
        QCOMPARE(entries, QStringList({"Prijava", "Odjava", "-", "-", "Smjena", "Korisnici u smjeni", "Kraj smjene",
                                       "-", "Promjena lozinke", "Podesavanja", "-", "Izlaz", "-"}));
        QToolBar *bar = menu.toolBar();
        // Asking again must give the same bar, not a second one.
        QCOMPARE(menu.toolBar(), bar);
        // value(0) yields null on an empty bar where at(0) would assert, so a missing button ends
        // in the QVERIFY below instead of a crash.
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(bar->actions().value(0)));
        QVERIFY(button);
        QCOMPARE(button->actions(), menu.actions());
        QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
        QCOMPARE(button->contextMenuPolicy(), Qt::ActionsContextMenu);
        delete bar;
    }

    void logoutWithoutLogin()
    {
        UserMenu menu;
        QSignalSpy exit(&menu, &UserMenu::exitRequest);
        // Logging out clears the shift's active user and then asks for the next login. With that
        // login cancelled, the row keeps NULL and the program is asked to exit.
        LoginAnswer::cancel();
        trigger(menu, "actionOdjava_korisnika");
        QCOMPARE(LoginAnswer::lastSeen().cancelText, QString("Odjavi"));
        QCOMPARE(shiftValue("active_user_id IS NULL", m_shift), QString("1"));
        QCOMPARE(exit.count(), 1);
        // The user object in memory is not cleared by the logout; only the shift's row changes.
        QCOMPARE(User::current()->id(), m_ana);
    }

    void logoutAndLoginOther()
    {
        UserMenu menu;
        QSignalSpy exit(&menu, &UserMenu::exitRequest);
        LoginAnswer::login("boris", "b1");
        trigger(menu, "actionOdjava_korisnika");
        // Somebody else logged in, so the program goes on: boris is now both the current user and
        // the active user of the same shift.
        QCOMPARE(exit.count(), 0);
        QCOMPARE(shiftValue("active_user_id", m_shift), QString::number(m_boris));
        QCOMPARE(User::current()->id(), m_boris);

        // A cancelled login changes nothing.
        LoginAnswer::cancel();
        trigger(menu, "actionPrijava_korisnika");
        // Proves that the dialog really opened; otherwise the unchanged values below could simply
        // mean that nothing ran.
        QVERIFY(LoginAnswer::lastSeen().shown);
        QCOMPARE(User::current()->id(), m_boris);
        QCOMPARE(shiftValue("active_user_id", m_shift), QString::number(m_boris));

        LoginAnswer::login("ana", "a1");
        trigger(menu, "actionPrijava_korisnika");
        QCOMPARE(User::current()->id(), m_ana);
        QCOMPARE(shiftValue("active_user_id", m_shift), QString::number(m_ana));
    }

    void newShiftAndEnd()
    {
        UserMenu menu;
        QSignalSpy exit(&menu, &UserMenu::exitRequest);
        // The user who logs in here becomes the owner of the new shift, while the shift opened by
        // ana gets its end.
        LoginAnswer::login("boris", "b1");
        trigger(menu, "actionSmjena");
        QVERIFY(shiftValue("`end` IS NOT NULL", m_shift) == "1");
        // The shared Shift object already stands for the new row, so its id is greater than that
        // of the ended one.
        const int next = Shift::instance()->id();
        QVERIFY(next > m_shift);
        QCOMPARE(shiftValue("user_id", next), QString::number(m_boris));

        // There are no documents in this test, so the shift ends without a question and no answer
        // is prepared.
        trigger(menu, "actionKraj_smjene");
        QCOMPARE(shiftValue("`end` IS NOT NULL", next), QString("1"));
        QCOMPARE(exit.count(), 1);
        trigger(menu, "actionExit");
        // The spy counts on from the shift's end: one signal from that, one from the exit entry.
        QCOMPARE(exit.count(), 2);
    }

    // Open sales outlive the shift: ending it with some says so first, and
    // a cancel keeps the shift open. Open documents without lines (the new
    // empty sale on screen) and other installations' do not count.
    void endWithOpenDocuments()
    {
        // Only document 1 counts: 2 is open but has no lines, 3 carries another installation's
        // number, and 4 is already closed. The 99 works as long as ActiveMask::number() is a
        // different value.
        QVERIFY(m_fx->exec(QString("INSERT INTO document (id, type_id, status, active, issue_date) VALUES "
                                   "(1, 1, 'open', %1, '2026-03-01 10:00:00'), (2, 1, 'open', %1, '2026-03-01 10:00:00'), "
                                   "(3, 1, 'open', 99, '2026-03-01 10:00:00'), (4, 1, 'ok', %1, '2026-03-01 10:00:00')")
                               .arg(ActiveMask::number())));
        // Documents 3 and 4 get lines on purpose, so that only their owner and their status can
        // exclude them.
        QVERIFY(m_fx->exec("INSERT INTO document_item (document_id, quantity, price, discount) VALUES "
                           "(1, 1, 1, 0), (3, 1, 1, 0), (4, 1, 1, 0)"));
        QCOMPARE(Shift::openDocumentCount(), 1);
        UserMenu menu;
        QSignalSpy exit(&menu, &UserMenu::exitRequest);
        QString text;
        // Runs while trigger() is still blocked in the box, and copies the text before the click,
        // since the box may be gone by the time trigger() returns.
        ModalHelper::onNextModal([&](QWidget *dialog) {
            text = static_cast<QMessageBox *>(dialog)->text();
            QCOMPARE(dialog->objectName(), QString("openDocumentsAtShiftEnd"));
            for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
                if (button->text() == "Odustani")
                    button->click();
        });
        trigger(menu, "actionKraj_smjene");
        QVERIFY2(text.startsWith("Otvorenih dokumenata: 1."), qPrintable(text));
        // Cancelling leaves the end empty and sends no exit request.
        QCOMPARE(shiftValue("`end` IS NULL", m_shift), QString("1"));
        QCOMPARE(exit.count(), 0);

        // The first handler served one box only, so the second attempt needs its own.
        ModalHelper::onNextModal([](QWidget *dialog) {
            for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
                if (button->text() == QString::fromUtf8("Završi smjenu"))
                    button->click();
        });
        trigger(menu, "actionKraj_smjene");
        QCOMPARE(shiftValue("`end` IS NOT NULL", m_shift), QString("1"));
        QCOMPARE(exit.count(), 1);
    }

    // A sale whose receipt is under way is the fiscal device's until the
    // device answers: the box names how many of the open sales wait for it.
    // A closed sale still marked (to be fiscalized later) is no open one.
    void endWithSalesWaitingForTheDevice()
    {
        // Documents 1, 2 and 3 are open and 4 is closed. All four belong to this installation and
        // get a line below, so status alone decides the count of 3.
        QVERIFY(m_fx->exec(QString("INSERT INTO document (id, type_id, status, active, issue_date) VALUES "
                                   "(1, 1, 'open', %1, '2026-03-01 10:00:00'), (2, 1, 'open', %1, '2026-03-01 10:00:00'), "
                                   "(3, 1, 'open', %1, '2026-03-01 10:00:00'), (4, 1, 'ok', %1, '2026-03-01 10:00:00')")
                               .arg(ActiveMask::number())));
        QVERIFY(m_fx->exec("INSERT INTO document_item (document_id, quantity, price, discount) VALUES "
                           "(1, 1, 1, 0), (2, 1, 1, 0), (3, 1, 1, 0), (4, 1, 1, 0)"));
        // Documents 2 and 4 are marked as pending, but 4 is not open, so only one of the three
        // open sales is waiting.
        QVERIFY(m_fx->exec("INSERT INTO fiscal_pending (document_id, till, started_at) VALUES "
                           "(2, '', '2026-03-01 10:00:00'), (4, '', '2026-03-01 10:00:00')"));
        // Starts at a value no count can have, which shows that the call writes it. The argument
        // is optional: the test above leaves it out.
        int waiting = -1;
        QCOMPARE(Shift::openDocumentCount(&waiting), 3);
        QCOMPARE(waiting, 1);

        UserMenu menu;
        QSignalSpy exit(&menu, &UserMenu::exitRequest);
        // Must exist before the action is triggered, because it records a box at the moment of its
        // Show event.
        ShownBoxes boxes;
        DialogAnswerer::instance()->answer("openDocumentsAtShiftEnd", "Odustani");
        trigger(menu, "actionKraj_smjene");
        // The prepared answer has been used up, so the box with that object name did appear.
        QCOMPARE(DialogAnswerer::instance()->pending(), 0);
        QCOMPARE(boxes.texts.size(), 1);
        const QString text = boxes.texts.first();
        // The part before the first colon is the box's object name, added by ShownBoxes; the
        // message itself starts after it.
        QVERIFY2(text.startsWith(QString::fromUtf8("openDocumentsAtShiftEnd:Otvorenih dokumenata: 3, od toga 1 čeka "
                                                   "odgovor fiskalnog uređaja.\n")),
                 qPrintable(text));
        QVERIFY2(text.endsWith(QString::fromUtf8("Završiti smjenu?")), qPrintable(text));
        QCOMPARE(shiftValue("`end` IS NULL", m_shift), QString("1"));
        QCOMPARE(exit.count(), 0);
    }

    void shiftFormsAndAdministration()
    {
        UserMenu menu;
        // The shift form is not modal, so the action returns at once, and triggering it twice
        // leaves two separate windows open.
        trigger(menu, "actionKorisnici_u_smjeni");
        trigger(menu, "actionKorisnici_u_smjeni");
        QList<ShiftForm *> forms;
        // The menu hands out no pointer to its forms, so they are looked up among the
        // application's top-level windows.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *form = qobject_cast<ShiftForm *>(w))
                forms << form;
        }
        QCOMPARE(forms.size(), 2);
        // Deleted here so that no form outlives the fixture's database or turns up in a later
        // search of the top-level windows.
        qDeleteAll(forms);

        // User administration is offered to administrators only.
        QAction *settings = menu.findChild<QAction *>("actionPodesavanja");
        QVERIFY(!settings->isVisible());
        // The same menu object is used throughout: the entry follows each change of the current
        // user without the menu being rebuilt.
        User::current()->load(m_boris);
        QVERIFY(settings->isVisible());
        User::current()->load(m_ana);
        QVERIFY(!settings->isVisible());
    }
};

// Creates the QApplication that the widgets and the qApp pointer in ShownBoxes depend on.
QTEST_MAIN(TestUserMenu)
#include "tst_usermenu.moc"
