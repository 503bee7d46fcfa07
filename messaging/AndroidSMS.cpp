/*
 * Decides the outcome of a send from the text alone.
 */
#include "AndroidSMS.h"

#include <QStringList>

AndroidSMS::AndroidSMS(QObject *parent)
    : SMSGateway(parent)
{
}

bool AndroidSMS::sendMessage(QString number, QString sms)
{
    Q_UNUSED(number)
    if (!sms.contains(QLatin1Char('!')))
        return report(true);
    // Set before report() emits the failure, so its slots can already read the reason.
    setLastError(sms.split(QLatin1Char('!')).last());
    return report(false);
}
