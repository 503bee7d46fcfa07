/*
 * Turns date-times and amounts into the text sent to the tax service, and holds the addresses,
 * namespaces and algorithm names its requests carry. The functions keep no state between calls, so
 * they can be used in any order.
 */
#include "EFIService.h"

#include <QLocale>
#include <QtMath>

const char *const EFIService::defaultServiceUrl = "https://efitest.tax.gov.me/fs-v1";
const char *const EFIService::defaultVerifyUrl = "https://efitest.tax.gov.me/ic#verify";
const char *const EFIService::schemaNamespace = "https://efi.tax.gov.me/fs/schema";
const char *const EFIService::envelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
const char *const EFIService::exclusiveCanonicalization = "http://www.w3.org/2001/10/xml-exc-c14n#";
const char *const EFIService::rsaSha256 = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
const char *const EFIService::envelopedSignature = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
const char *const EFIService::sha256 = "http://www.w3.org/2001/04/xmlenc#sha256";

QString EFIService::dtString(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    const int offset = dt.offsetFromUtc();
    const QDateTime fixed = dt.toOffsetFromUtc(offset);
    QString text = QLocale::c().toString(fixed, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (offset == 0)
        return text + QLatin1Char('Z');
    // An offset of -12600 seconds is 210 minutes and ends the text with "-03:30"; the sign is
    // added apart because the division works on the absolute value.
    const int minutes = qAbs(offset) / 60;
    text += offset < 0 ? QLatin1Char('-') : QLatin1Char('+');
    text += QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text;
}

QString EFIService::amountText(double value, int decimals)
{
    // More than nine decimals count as nine, a negative number as none.
    decimals = qBound(0, decimals, 9);
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const qint64 units = qRound64(value * double(scale));
    QString text = QString::number(qAbs(units));
    if (decimals > 0) {
        // Padding keeps a digit before the point: 0.05 with two decimals is 5 units, padded to
        // "005" and written "0.05".
        text = text.rightJustified(decimals + 1, QLatin1Char('0'));
        text.insert(text.size() - decimals, QLatin1Char('.'));
    }
    // No "-0.00": an amount that rounds to zero has no sign.
    return units < 0 ? QLatin1Char('-') + text : text;
}

QString EFIService::verificationServiceUrl(const QString &verifyUrl)
{
    // The fragment is cut off first: "ic#verify" becomes "ic/api/verifyInvoice".
    return verifyUrl.section(QLatin1Char('#'), 0, 0) + QStringLiteral("/api/verifyInvoice");
}
