#include "LoginAnswer.h"

#include "ModalHelper.h"
#include "Prijava.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace LoginAnswer {

namespace {

Seen seen;

void answer(bool typeUser, const QString &username, const QString &password, bool cancel)
{
    seen = Seen();
    ModalHelper::onNextModal([=](QWidget *widget) {
        auto *dialog = qobject_cast<Prijava *>(widget);
        if (!dialog) {
            widget->close();
            return;
        }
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
    });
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

Seen lastSeen()
{
    return seen;
}

} // namespace LoginAnswer
