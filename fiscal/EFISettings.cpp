/*
 * Supplies the default operator code and finds the first value missing from a seller's setup. The
 * checks run in a fixed order and stop at the first gap, so filling one in may reveal the next.
 */
#include "EFISettings.h"

#include "Cipher.h"

#include <QCoreApplication>

const char *const EFISettings::defaultOperatorCode = "op123op123";

EFISettings::EFISettings()
    : operatorCode(QString::fromLatin1(defaultOperatorCode))
{
}

QString EFISettings::firstGap(const Cipher *holder) const
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("EFIClient", text); };
    if (software.isEmpty())
        return tr("Nije postavljen kod softvera");
    if (maintainerCode.isEmpty())
        return tr("Nije postavljen kod održavaoca softvera");
    if (tcrIntId.isEmpty())
        return tr("Nije postavljen interni ENU kod");
    if (device.isEmpty())
        return tr("Nije postavljen ENU kod");
    if (store.isEmpty())
        return tr("Nije postavljen kod poslovnig prostora");
    if (company.isEmpty())
        return tr("Nije postavljen PIB preduzeca");
    if (companyName.isEmpty())
        return tr("Nije postavljen naziv preduzeca");
    // The null test comes first, so the key check below is reached only with a holder that has a
    // certificate.
    if (!holder || holder->publicCertificate().isEmpty())
        return tr("Nije postavljen sertifikat");
    if (!holder->hasPrivateKey())
        return tr("Nije postavljen RSA kljuc");
    return QString();
}
