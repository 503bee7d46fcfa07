#include "Installer.h"

#include "VostranaInstaller.h"

#include <QApplication>
#include <QDebug>

bool runInstaller(bool console)
{
    if (console || !qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning() << "Instalacija zahtijeva graficki interfejs (bez --no-gui)";
        return false;
    }
    // Not deleted: the start-up may still read what the pages left on it.
    auto *wizard = new VostranaInstaller;
    return wizard->exec() == QDialog::Accepted;
}
