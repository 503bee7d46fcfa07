#include "Installer.h"

#include "VostranaInstaller.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>

bool runInstaller(bool console)
{
    if (console || !qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning() << "Instalacija zahtijeva graficki interfejs (bez --no-gui)";
        return false;
    }
    // The start-up runs the wizard again when the installation left no
    // active component; it never comes back without a word.
    static int runs = 0;
    if (runs++ > 0) {
        const QString text = QStringLiteral("Instalacija nije kreirala nijednu aktivnu komponentu. Izaberite drugi scenario.");
        qWarning() << text;
        QMessageBox box(QMessageBox::Warning, VostranaInstaller::tr("Vostrana installer"), text, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("installationEmpty"));
        box.exec();
    }
    // The scenario runs while the wizard closes accepted; nothing reads
    // the wizard afterwards.
    VostranaInstaller wizard;
    return wizard.exec() == QDialog::Accepted;
}
