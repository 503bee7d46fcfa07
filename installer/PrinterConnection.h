#pragma once

#include <QList>
#include <QString>

// How the receipt printer is reached: the port component's class and the
// settings it takes, read from the address as the installer shows it
// ("/dev/ttyUSB0:115200:8N1" for a serial line, "192.168.1.201:9100" for a
// network printer). The port classes take the device or host alone as
// their address; speed and TCP port are properties of their own.
class PrinterConnection
{
public:
    struct Kind {
        QString name;        // shown in the connection box
        QString portClass;   // class of the port component
        QString example;     // example address, also the placeholder
    };
    // The kinds whose port class this program can create.
    static QList<Kind> kinds();

    static constexpr int defaultBaudRate = 115200;
    static constexpr int defaultTcpPort = 9100;

    // Splits the address for the port class; false with a reason when the
    // speed, frame, host or port cannot be used.
    bool parse(const QString &portClass, const QString &address);

    QString address;                   // device, host or queue name
    int baudRate = defaultBaudRate;
    int tcpPort = defaultTcpPort;
    QString error;
};
