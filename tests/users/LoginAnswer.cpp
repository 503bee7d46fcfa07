#include "LoginAnswer.h"

#include "ModalHelper.h"
#include "Prijava.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace LoginAnswer {

namespace {

Seen seen;
// The answer now awaited: a later call (or withdraw) takes the place of
// one whose dialog has not come yet.
int generation = 0;

void answer(bool typeUser, const QString &username, const QString &password, bool cancel)
{
    seen = Seen();
    // The login dialog comes once the start-up has made the program's
    // components, however long that takes on a loaded machine; a program
    // without a login leaves the helper to lapse.
    const int mine = ++generation;
    const auto isLogin = [mine](QWidget *widget) { return mine == generation && qobject_cast<Prijava *>(widget); };
    ModalHelper::onModal(isLogin, [=](QWidget *widget) {
        auto *dialog = static_cast<Prijava *>(widget);
        auto *user = dialog->findChild<QLineEdit *>(QStringLiteral("Korisnik"));
        auto *pass = dialog->findChild<QLineEdit *>(QStringLiteral("Lozinka"));
        auto *cancelButton = dialog->findChild<QPushButton *>(QStringLiteral("Odustani"));
        seen.shown = true;
        seen.user = user->text();
        seen.userEnabled = user->isEnabled();
        seen.cancelText = cancelButton->text();
        if (cancel) {
            cancelButton->click();
            return;
        }
        if (typeUser)
            user->setText(username);
        pass->setText(password);
        dialog->findChild<QPushButton *>(QStringLiteral("Prijavi"))->click();
        seen.error = dialog->findChild<QLabel *>(QStringLiteral("error"))->text();
        if (dialog->isVisible())
            cancelButton->click();
    }, 60000);
}

} // namespace

void login(const QString &username, const QString &password)
{
    answer(true, username, password, false);
}

void password(const QString &password)
{
    answer(false, QString(), password, false);
}

void cancel()
{
    answer(false, QString(), QString(), true);
}

void withdraw()
{
    ++generation;
}

Seen lastSeen()
{
    return seen;
}

} // namespace LoginAnswer
