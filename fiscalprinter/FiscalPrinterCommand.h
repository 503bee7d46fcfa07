#pragma once

#include <QByteArray>
#include <QDebug>
#include <QString>

// One device command as the drivers compose, queue and send it.
struct FiscalPrinterCommand
{
    QString name;
    // Reply time allowed for one attempt, in ms.
    quint16 timeout = 1000;
    // Sending attempts before the driver gives up.
    qint16 retries = 5;
    // Drivers send the low byte.
    int code = 0;
    QByteArray data;
    QByteArray response;
};

// The drivers' "Saljem komandu" lines: name, code and percent-encoded data.
QDebug operator<<(QDebug debug, const FiscalPrinterCommand &command);
