#pragma once

#include "AndroidSMS.h"

#include <QList>
#include <QStringList>

#include <functional>

// A local gateway that remembers what it was asked to send, runs an
// optional hook at each send, then answers as the local gateway does
// (a "!" in the text fails with the words after it).
class RecordingGateway : public AndroidSMS
{
public:
    bool sendMessage(QString number, QString sms) override
    {
        calls << QStringList{number, sms};
        if (hook)
            hook();
        return AndroidSMS::sendMessage(number, sms);
    }
    QList<QStringList> calls;
    std::function<void()> hook;
};
