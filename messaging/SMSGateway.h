#pragma once

#include "Object.h"

#include <QString>

// Base of the SMS gateway components. A gateway sends one text to one
// number per call, on the caller's thread, and reports the outcome twice:
// by the result and by exactly one of `messageSent` or `messageFailed`,
// emitted just before it returns. A failure leaves its reason in
// `lastError`, which the job poller reports back with the job.
class SMSGateway : public Object
{
    Q_OBJECT
    Q_PROPERTY(QString defaultNumber READ defaultNumber WRITE setDefaultNumber NOTIFY defaultNumberChanged)
    Q_PROPERTY(int smsSize READ messageSize WRITE setMessageSize NOTIFY messageSizeChanged)

public:
    explicit SMSGateway(QObject *parent = nullptr);

    QString defaultNumber() const { return m_defaultNumber; }
    int messageSize() const { return m_messageSize; }

signals:
    void defaultNumberChanged(QString number);
    void messageSizeChanged(int size);
    void messageSent();
    void messageFailed();

public slots:
    virtual bool sendMessage(QString number, QString sms) = 0;
    void setDefaultNumber(QString number);
    void sendDefaultMessage(QString sms);
    void setMessageSize(int size);

protected:
    // Emits the outcome signal that goes with `sent` and returns it.
    bool report(bool sent);
    // The failure of a gateway class this build cannot drive.
    bool unsupported();

private:
    QString m_defaultNumber;
    int m_messageSize = 160;
};
