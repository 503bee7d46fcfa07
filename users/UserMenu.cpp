/*
 * Offers the login, shift and settings actions as a menu, and as a tool button sharing the same
 * actions. The constructor builds the actions from a table and ties them to slots by object name.
 * The slots ask for a login where one is needed, then act on the shared Shift; failures it reports
 * are shown by tell(). Leaving is only requested, through exitRequest(), which comes from the exit
 * action, a logout without a new login, or a shift that was ended.
 */
#include "UserMenu.h"

#include "AdminRight.h"
#include "Korisnici.h"
#include "Prijava.h"
#include "Shift.h"
#include "ShiftForm.h"
#include "User.h"
#include "UsersResources.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace {

// The entry texts are marked for translation under the context "MainWindow", so they must be
// looked up under it too; tr() would search under UserMenu and miss them.
QString trMenu(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace

UserMenu::UserMenu(QWidget *parent)
    : QMenu(parent)
{
    UsersResources::ensure();
    setWindowIcon(QIcon(QStringLiteral(":/RES/home.png")));
    setIcon(QIcon(QStringLiteral(":/RES/People.png")));
    setStyleSheet(QString());

    // The name becomes the action's object name and so selects its slot: "actionSmjena" is served
    // by on_actionSmjena_triggered(). An entry without a name makes a separator.
    const struct {
        const char *name;
        const char *text;
        const char *icon;
    } entries[] = {
        {"actionPrijava_korisnika", QT_TRANSLATE_NOOP("MainWindow", "Prijava"), ":/RES/Key.png"},
        {"actionOdjava_korisnika", QT_TRANSLATE_NOOP("MainWindow", "Odjava"), ":/RES/Lock.png"},
        {nullptr, nullptr, nullptr},
        {nullptr, nullptr, nullptr},
        {"actionSmjena", QT_TRANSLATE_NOOP("MainWindow", "Smjena"), ":/RES/People.png"},
        {"actionKorisnici_u_smjeni", QT_TRANSLATE_NOOP("MainWindow", "Korisnici u smjeni"), ":/RES/Group.png"},
        {"actionKraj_smjene", QT_TRANSLATE_NOOP("MainWindow", "Kraj smjene"), ":/RES/ExitShift.png"},
        {nullptr, nullptr, nullptr},
        {"actionPromjena_lozinke", QT_TRANSLATE_NOOP("MainWindow", "Promjena lozinke"), ":/RES/Writing pencil.png"},
        {"actionPodesavanja", QT_TRANSLATE_NOOP("MainWindow", "Podesavanja"), ":/RES/Settings.png"},
        {nullptr, nullptr, nullptr},
        {"actionExit", QT_TRANSLATE_NOOP("MainWindow", "Izlaz"), ":/RES/off.png"},
        {nullptr, nullptr, nullptr},
    };
    for (const auto &entry : entries) {
        if (!entry.name) {
            addSeparator();
            continue;
        }
        auto *action = new QAction(QIcon(QLatin1String(entry.icon)), trMenu(entry.text), this);
        action->setObjectName(QLatin1String(entry.name));
        addAction(action);
    }
    // The exit action has no slot of its own; its signal is passed straight on as exitRequest().
    QAction *exit = findChild<QAction *>(QStringLiteral("actionExit"));
    connect(exit, &QAction::triggered, this, &UserMenu::exitRequest);
    AdminRight::guard(findChild<QAction *>(QStringLiteral("actionPodesavanja")));
    // Comes after the loop because only children that already exist and are named can be matched.
    QMetaObject::connectSlotsByName(this);
}

// Labels the button and bar with the menu's object name, so that has to be set before the call.
// The bar is created without a parent and passes to the caller.
QToolBar *UserMenu::createToolBar()
{
    qDebug() << objectName() << "Kreiram toolbar interfejs";
    auto *bar = new QToolBar;
    auto *button = new QToolButton(bar);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setContextMenuPolicy(Qt::ActionsContextMenu);
    button->setIcon(QIcon(QStringLiteral(":/RES/People.png")));
    button->setText(objectName());
    button->setToolTip(objectName());
    // A widget in a tool bar keeps its own style: the text shows beside the
    // icon, and alone where the icon is missing.
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setObjectName(objectName());
    bar->setWindowTitle(objectName());
    bar->setToolTip(objectName());
    bar->setWindowIcon(QIcon(QStringLiteral(":/RES/pos-printer.png")));
    // These are the menu's own actions, not copies: a disabled or renamed action changes in both
    // places, and they stay owned by the menu.
    button->addActions(actions());
    bar->addWidget(button);
    return bar;
}

// The result is the dialog's userId; the callers take 0 as nobody logged in. The dialog's return
// code is not used. An empty cancelText leaves the cancel button's own text.
int UserMenu::login(const QString &cancelText)
{
    Prijava dialog;
    if (!cancelText.isEmpty())
        dialog.setCancelText(cancelText);
    dialog.exec();
    return dialog.userId;
}

void UserMenu::takeOver(int userId)
{
    if (!Shift::instance()->takeOver(userId))
        tell(Shift::instance()->lastError());
}

// Modal, so the caller goes on only after the message has been dismissed.
void UserMenu::tell(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, tr("Korisnici / Smjene"), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("shiftFailed"));
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

void UserMenu::on_actionPrijava_korisnika_triggered()
{
    if (const int id = login())
        takeOver(id);
}

// The shift is saved without an active user before the dialog opens, so the old user is already
// out while it waits. A closed shift is left alone. If the save fails the user is told, and the
// logout still goes on to the next login. Giving up that login, on a button that here reads
// "Odjavi", asks the program to exit.
void UserMenu::on_actionOdjava_korisnika_triggered()
{
    Shift *shift = Shift::instance();
    if (shift->isOpen()) {
        shift->setActiveUserId(0);
        if (!shift->dbSave())
            tell(QStringLiteral("Odjava nije upisana u smjenu: ") + shift->lastError());
    }
    if (const int id = login(tr("Odjavi")))
        takeOver(id);
    else
        emit exitRequest();
}

void UserMenu::on_actionSmjena_triggered()
{
    if (const int id = login()) {
        // startShift() is given no user, so the person who logged in becomes the session user
        // before it is called. A cancelled login changes neither the session nor the shift.
        User::current()->load(id);
        if (!Shift::instance()->startShift())
            tell(Shift::instance()->lastError());
    }
}

void UserMenu::on_actionKorisnici_u_smjeni_triggered()
{
    // The form has no parent and is not modal: this slot returns at once, and the attribute makes
    // the form delete itself when closed.
    auto *form = new ShiftForm;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
}

void UserMenu::on_actionKraj_smjene_triggered()
{
    // Open sales outlive the shift (they wait in the open documents): the
    // user hears of them before it ends.
    int waiting = 0;
    const int open = Shift::openDocumentCount(&waiting);
    // Asks only when there is something to tell. Both 0 and the -1 of a failed count go straight
    // on to ending the shift.
    if (open > 0) {
        qWarning().noquote() << objectName() << "Kraj smjene sa otvorenim dokumentima:" << open
                             << "od toga ceka fiskalni uredjaj:" << waiting;
        // A sale whose receipt is under way is the device's: the cashier
        // learns it is closed by the device's answer, and is not to ring it
        // up again.
        const QString text =
            waiting > 0 ? tr("Otvorenih dokumenata: %1, od toga %2 čeka odgovor fiskalnog uređaja.\nOtvoreni "
                             "dokumenti ostaju sačuvani i čekaju na zaključenje; prodaja koja čeka odgovor "
                             "fiskalnog uređaja zaključuje se kada uređaj odgovori, ne kucajte je ponovo. "
                             "Završiti smjenu?")
                              .arg(open)
                              .arg(waiting)
                        : tr("Otvorenih dokumenata: %1.\nOtvoreni dokumenti ostaju sačuvani i čekaju na "
                             "zaključenje. Završiti smjenu?")
                              .arg(open);
        QMessageBox box(QMessageBox::Warning, tr("Kraj smjene"), text);
        box.setObjectName(QStringLiteral("openDocumentsAtShiftEnd"));
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.addButton(tr("Odustani"), QMessageBox::RejectRole);
        QPushButton *end = box.addButton(tr("Završi smjenu"), QMessageBox::AcceptRole);
        box.exec();
        // Only the explicit button continues. Escape or closing the box leaves another button, or
        // none, as the clicked one and so counts as cancelling.
        if (box.clickedButton() != end)
            return;
    }
    // A shift the table did not end stays open: the program goes on.
    if (!Shift::instance()->endShift()) {
        tell(Shift::instance()->lastError());
        return;
    }
    // Reached only when endShift() succeeded; a cancelled or refused end returns earlier and
    // requests no exit.
    emit exitRequest();
}

void UserMenu::on_actionPodesavanja_triggered()
{
    Korisnici::showAdministration();
}
