#pragma once

#include "SMSGateway.h"

// Placeholder for an operator gateway that this build does not drive; it is
// not created by name. Every send fails at once with a reason.
class TelenorSMS : public SMSGateway
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TelenorSMS(QObject *parent = nullptr);

public slots:
    bool sendMessage(QString number, QString sms) override;
};
