#include "VostranaInstaller.h"

#include "Baza.h"
#include "FiscalPage.h"
#include "IntroPage.h"
#include "LoginPage.h"
#include "OfflinePage.h"
#include "OnlineSelectPage.h"
#include "PrinterConfigPage.h"

#include <QDebug>
#include <QMessageBox>
#include <QPixmap>

VostranaInstaller::VostranaInstaller(QWidget *parent)
    : QWizard(parent)
{
    setObjectName(QStringLiteral("VostranaInstaller"));
    setPage(Intro, new IntroPage);
    setPage(Login, new LoginPage);
    setPage(Offline, new OfflinePage);
    setPage(OnlineSelect, new OnlineSelectPage);
    setPage(PrinterConfig, new PrinterConfigPage);
    setPage(Fiscal, new FiscalPage);
    setStartId(Intro);
    setWizardStyle(QWizard::ModernStyle);
    setPixmap(QWizard::LogoPixmap, QPixmap(QStringLiteral(":/RES/vostrana.png")));
    setWindowTitle(tr("Vostrana installer"));
    setButtonText(QWizard::NextButton, QStringLiteral("Sledeće >>"));
    setButtonText(QWizard::BackButton, QStringLiteral("Prethodno <<"));
    setButtonText(QWizard::CancelButton, QStringLiteral("Odustani"));
    setButtonText(QWizard::FinishButton, QStringLiteral("Potvrdi"));
    connect(this, &QWizard::accepted, this, &VostranaInstaller::install);
}

void VostranaInstaller::install()
{
    const QString scenario = property("scenario").toString();
    qDebug() << scenario;
    if (Baza::instance()->dbInitScenario(scenario))
        return;
    // The start-up brings the wizard back; the user must know why.
    QMessageBox box(QMessageBox::Warning, tr("Vostrana installer"),
                    tr("Skripta scenarija %1 nije izvrsena bez greske.").arg(scenario), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("installationError"));
    box.setInformativeText(Baza::instance()->lastError());
    box.exec();
}
