/*
 * Strings the installer's pages together and, once the user confirms, runs the chosen scenario
 * script. The constructor registers the pages under PageId values, which a page's nextId() can
 * return to choose the way. The script's name comes from the wizard's "scenario" property, and the
 * result of the run decides whether install() ends silently or shows a warning.
 */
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
    // QWizard validates the last page before it accepts, so what that page's validatePage() stores
    // is in place when the script runs.
    connect(this, &QWizard::accepted, this, &VostranaInstaller::install);
}

void VostranaInstaller::install()
{
    const QString scenario = property("scenario").toString();
    qDebug() << scenario;
    const SqlScriptRun run = Baza::instance()->runScenario(scenario);
    if (run.clean())
        return;
    // The cashier who chose the scenario sees what did not go in: the start
    // goes on to the till when it went through, and brings the wizard back
    // when it did not.
    QMessageBox box(QMessageBox::Warning, tr("Vostrana installer"), QString(), QMessageBox::Ok);
    // A run that went through without being clean had queries that failed; the log gets the
    // summary, the box only the count and the first error.
    if (run.wentThrough()) {
        qCritical().noquote() << objectName() << "Scenario" << scenario << "izvrsen uz greske:" << run.summary();
        box.setObjectName(QStringLiteral("installationFailures"));
        box.setText(tr("Skripta scenarija %1 je izvrsena uz greske. Neuspjelih upita: %2.").arg(scenario).arg(run.failed));
        box.setInformativeText(tr("Prva greska: %1").arg(run.firstError));
    } else {
        box.setObjectName(QStringLiteral("installationError"));
        box.setText(tr("Skripta scenarija %1 nije izvrsena.").arg(scenario));
        box.setInformativeText(run.reason);
    }
    box.exec();
}
