#pragma once

#include "SMSGateway.h"

// Placeholder for a USB modem gateway that this build does not drive: every
// send fails at once, with a reason and the failure signal, so a form bound
// to it becomes usable again.
class HilinkSMS : public SMSGateway
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit HilinkSMS(QObject *parent = nullptr);

public slots:
    bool sendMessage(QString number, QString sms) override;
};
