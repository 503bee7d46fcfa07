/*
 * Sets a message size of 160 and answers sends with unsupported(), ignoring both arguments.
 */
#include "TelenorSMS.h"

TelenorSMS::TelenorSMS(QObject *parent)
    : SMSGateway(parent)
{
    setMessageSize(160);
}

bool TelenorSMS::sendMessage(QString, QString)
{
    return unsupported();
}
