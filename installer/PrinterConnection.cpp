/*
 * Knows the ways a receipt printer can be connected and splits the address typed for it into
 * device or host, speed and TCP port. kinds() gives the installer page its choices, each with a
 * port class; the page passes the chosen class back to parse(), which uses it to pick the address
 * format. The results stay in the object's fields, with the reason in error when parse() returns
 * false.
 */
#include "PrinterConnection.h"

#include "Object.h"

#include <QHostAddress>
#include <QStringList>

QList<PrinterConnection::Kind> PrinterConnection::kinds()
{
    const QList<Kind> all = {
        {QStringLiteral("USB"), QStringLiteral("PrinterPort"), QStringLiteral("Generic / Text Only")},
        {QStringLiteral("RS232"), QStringLiteral("SerialPort"), QStringLiteral("/dev/ttyUSB0:115200:8N1")},
        {QStringLiteral("TCP Socket"), QStringLiteral("TcpSocket"), QStringLiteral("192.168.1.201:9100")},
        {QStringLiteral("Bluetooth"), QStringLiteral("BluetoothSocket"), QStringLiteral("66:11:22:33:44:55")},
    };
    // A port class the program cannot create would leave the printer
    // without its port; that kind is not offered.
    QList<Kind> offered;
    for (const Kind &k : all) {
        if (Object::metaObjectOfClass(k.portClass))
            offered << k;
    }
    return offered;
}

bool PrinterConnection::parse(const QString &portClass, const QString &text)
{
    // Reset first, so nothing of an earlier call remains and parts left out of the address keep
    // their defaults.
    address = text;
    baudRate = defaultBaudRate;
    tcpPort = defaultTcpPort;
    error.clear();
    if (portClass == QLatin1String("SerialPort")) {
        // "/dev/ttyUSB0:9600" gives two parts, so the speed is 9600 and no frame is checked;
        // "/dev/ttyUSB0" alone keeps 115200.
        const QStringList parts = text.split(QLatin1Char(':'));
        address = parts.first().trimmed();
        if (parts.size() > 3) {
            error = QStringLiteral("Adresa serijskog porta: naziv[:brzina[:8N1]], npr. /dev/ttyUSB0:115200:8N1");
            return false;
        }
        if (parts.size() >= 2) {
            bool ok = false;
            const int speed = parts.at(1).trimmed().toInt(&ok);
            if (!ok || speed <= 0) {
                error = QStringLiteral("Brzina serijskog porta nije broj: %1").arg(parts.at(1));
                return false;
            }
            baudRate = speed;
        }
        // The serial port always runs eight data bits, no parity, one stop bit.
        if (parts.size() == 3 && parts.at(2).trimmed().compare(QLatin1String("8N1"), Qt::CaseInsensitive) != 0) {
            error = QStringLiteral("Serijski port radi samo sa 8N1, ne %1").arg(parts.at(2));
            return false;
        }
        return true;
    }
    if (portClass == QLatin1String("TcpSocket")) {
        QString host = text.trimmed();
        // One colon separates the port; more mean an IPv6 address alone.
        if (host.count(QLatin1Char(':')) == 1) {
            // A host followed by ":9200" gives port 9200; without a colon the port stays 9100.
            const QString port = host.section(QLatin1Char(':'), 1);
            host = host.section(QLatin1Char(':'), 0, 0);
            bool ok = false;
            const int number = port.toInt(&ok);
            if (!ok || number <= 0 || number > 65535) {
                error = QStringLiteral("TCP port štampača nije ispravan: %1").arg(port);
                return false;
            }
            tcpPort = number;
        }
        address = host;
        // The socket connects to an IP address, it resolves no names.
        if (QHostAddress(host).isNull()) {
            error = QStringLiteral("Adresa mrežnog štampača mora biti IP adresa, npr. 192.168.1.201:9100");
            return false;
        }
        return true;
    }
    // Other classes, such as PrinterPort and BluetoothSocket, take the text as typed, with no
    // check of its form.
    return true;
}
