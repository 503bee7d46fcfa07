#include "PrinterPort.h"

#include "CupsPrinterBackend.h"

#include <QDebug>

PrinterPort::PrinterPort(QObject *parent)
    : Port(parent)
    , m_backend(new CupsPrinterBackend)
{
}

PrinterPort::PrinterPort()
    : PrinterPort(nullptr)
{
}

PrinterPort::~PrinterPort() = default;

void PrinterPort::setBackend(PrinterBackend *backend)
{
    m_backend.reset(backend);
}

qint64 PrinterPort::write(const QByteArray &data)
{
    PrinterBackend &printer = *m_backend;
    if (!printer.openPrinter(address())) {
        setLastError(QStringLiteral("greška OpenPrinter"));
        return 0;
    }
    if (!printer.startDocument(QString::fromLatin1(documentName()), QStringLiteral("RAW"))) {
        qWarning() << objectName() << printer.errorText();
        printer.closePrinter();
        return 0;
    }
    if (!printer.startPage()) {
        qWarning() << objectName() << printer.errorText();
        printer.endDocument();
        printer.closePrinter();
        return 0;
    }
    const qint64 written = printer.writeData(data);
    if (written < 0) {
        qWarning() << objectName() << printer.errorText();
        printer.endPage();
        printer.endDocument();
        printer.closePrinter();
        return 0;
    }
    const bool pageEnded = printer.endPage();
    const bool documentEnded = printer.endDocument();
    const bool ended = pageEnded && documentEnded;
    printer.closePrinter();
    if (!ended) {
        qWarning() << objectName() << printer.errorText();
        return 0;
    }
    if (written < data.size()) {
        qCritical() << "Stampacu NIJE predato " << data.size() - written << " od " << data.size() << " podataka";
        return 0;
    }
    return Port::write(data);
}

void PrinterPort::read(const QByteArray &data)
{
    Port::read(data);
}

void PrinterPort::open()
{
    Port::open();
}

void PrinterPort::close()
{
    Port::close();
}
