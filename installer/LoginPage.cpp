/*
 * Logs the user in at the chosen server and keeps the reply for the page that follows.
 * validatePage() gives the shared Sync the address and the credentials, sends one "select" request
 * and sorts the reply: a "select" member lets the wizard go on, while an "error" member or neither
 * keeps the page open with a message. On success the reply goes into the installer's serverData
 * and the address into Baza::sqlVariables.
 */
#include "LoginPage.h"

#include "Baza.h"
#include "ScriptValue.h"
#include "Sync.h"
#include "VostranaInstaller.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWizard>

const char *const LoginPage::syncPath = "/pelkari/efi-sync.php";

LoginPage::LoginPage(QWidget *parent)
    : QWizardPage(parent)
{
    setObjectName(QStringLiteral("LoginPage"));
    setTitle(tr("VostranaPOS instalacija"));
    setSubTitle(tr("Prijava korisnika"));
    setPixmap(QWizard::WatermarkPixmap, QPixmap(QStringLiteral(":/RES/vostrana.png")));

    auto *serverLabel = new QLabel(tr("Instalacioni server"), this);
    serverLabel->setWordWrap(true);
    server = new QComboBox(this);
    server->setObjectName(QStringLiteral("server"));
    server->setEditable(true);
    server->addItems({QStringLiteral("https://pelkari.me"), QStringLiteral("https://demo.pelkari.me")});
    server->setCurrentIndex(0);
    auto *userLabel = new QLabel(tr("Korisničko ime/email"), this);
    user = new QLineEdit(this);
    user->setObjectName(QStringLiteral("user"));
    auto *passwordLabel = new QLabel(tr("Lozinka"), this);
    password = new QLineEdit(this);
    password->setObjectName(QStringLiteral("password"));
    password->setEchoMode(QLineEdit::Password);
    status = new QLabel(this);
    status->setObjectName(QStringLiteral("status"));
    status->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(serverLabel);
    layout->addWidget(server);
    layout->addSpacing(20);
    layout->addWidget(userLabel);
    layout->addWidget(user);
    layout->addWidget(passwordLabel);
    layout->addWidget(password);
    layout->addWidget(status);
}

bool LoginPage::validatePage()
{
    status->setText(QStringLiteral("Prijava korisnika...."));
    Sync *sync = Sync::instance();
    const QString address = server->currentText() + QLatin1String(syncPath);
    // OnlineSelectPage sends its own request through this same Sync without setting an address or
    // user again, so what is set here has to hold for it too.
    sync->setUrl(address);
    sync->login(user->text(), password->text());
    QJsonObject request = sync->jsonObjectInit();
    request.insert(QStringLiteral("command"), QStringLiteral("select"));
    const QJsonObject answer = sync->request(request);

    // The presence of the member decides, not its content, and it is tested before "error": a
    // reply with both counts as a login.
    if (answer.contains(QStringLiteral("select"))) {
        if (auto *installer = qobject_cast<VostranaInstaller *>(wizard()))
            installer->serverData.insert(QStringLiteral("select"), answer.value(QStringLiteral("select")));
        status->clear();
        // Written only after a successful login, so a failed attempt does not change the address
        // kept for the scripts.
        Baza::sqlVariables.insert(QStringLiteral("Url za sinhronizaciju"), ScriptValue::property(address));
        return true;
    }
    if (answer.contains(QStringLiteral("error"))) {
        const QJsonValue error = answer.value(QStringLiteral("error"));
        // The error may be an object with a "text" member or a plain string; {"text": "x"} and "x"
        // both show x.
        const QString text = error.isObject() ? error.toObject().value(QStringLiteral("text")).toString() : error.toString();
        status->setText(QStringLiteral("Greška prijave: ") + text);
        return false;
    }
    // The reply has neither member, for example because it is empty, so the explanation comes from
    // Sync.
    status->setText(QStringLiteral("Prijava neuspješna, pokušajte opet: ") + sync->lastError());
    return false;
}

int LoginPage::nextId() const
{
    return VostranaInstaller::OnlineSelect;
}
