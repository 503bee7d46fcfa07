#pragma once

#include "SMSGateway.h"

// A gateway that answers every send itself: no message leaves the program.
// A text that carries "!" fails, with the words after the last "!" as the
// reason, so the compose form and the job poller can run their whole path,
// failures included, without a transport.
class AndroidSMS : public SMSGateway
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit AndroidSMS(QObject *parent = nullptr);

public slots:
    bool sendMessage(QString number, QString sms) override;
};
