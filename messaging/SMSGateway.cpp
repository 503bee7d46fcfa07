/*
 * Keeps the settings common to all gateways and gives derived classes their ways to end a send,
 * with unsupported() building on report().
 */
#include "SMSGateway.h"

#include <QDebug>

SMSGateway::SMSGateway(QObject *parent)
    : Object(parent)
{
}

void SMSGateway::setDefaultNumber(QString number)
{
    // An unchanged value emits nothing, which stops two properties bound to each other from
    // looping.
    if (m_defaultNumber == number)
        return;
    m_defaultNumber = number;
    emit defaultNumberChanged(number);
}

void SMSGateway::setMessageSize(int size)
{
    if (m_messageSize == size)
        return;
    m_messageSize = size;
    emit messageSizeChanged(size);
}

void SMSGateway::sendDefaultMessage(QString sms)
{
    // Without a default number no send is tried, so neither outcome signal follows.
    if (m_defaultNumber.isEmpty()) {
        qCritical() << objectName() << "Nije postavljen podrazumjevani broj za sms";
        return;
    }
    if (!sendMessage(m_defaultNumber, sms))
        qCritical() << "Greska slanja SMS-a";
}

bool SMSGateway::report(bool sent)
{
    if (sent)
        emit messageSent();
    else
        emit messageFailed();
    return sent;
}

bool SMSGateway::unsupported()
{
    // metaObject() is virtual, so the text names the derived class, such as HilinkSMS.
    setLastError(QStringLiteral("SMS gateway %1 ne podrzava slanje poruka").arg(QString::fromLatin1(metaObject()->className())));
    return report(false);
}
