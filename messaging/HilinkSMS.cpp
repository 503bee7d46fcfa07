/*
 * Answers every send with the base class's unsupported() failure.
 */
#include "HilinkSMS.h"

HilinkSMS::HilinkSMS(QObject *parent)
    : SMSGateway(parent)
{
}

bool HilinkSMS::sendMessage(QString, QString)
{
    return unsupported();
}
