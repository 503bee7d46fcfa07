/*
 * Turns each write into one complete raw print job: the port's address picks the queue, and the
 * job's outcome decides the result. Only a fully taken job reaches the base class write; the other
 * outcomes return 0.
 */
#include "PrinterPort.h"

#include "CupsPrinterBackend.h"
#include "RawPrintJob.h"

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
    // reset() deletes the previous backend, so a pointer taken earlier from backend() must not be
    // used afterwards.
    m_backend.reset(backend);
}

qint64 PrinterPort::write(const QByteArray &data)
{
    RawPrintJob job(*m_backend);
    switch (job.print(address(), QString::fromLatin1(documentName()), data)) {
    case RawPrintJob::Printed:
        return Port::write(data);
    case RawPrintJob::NotOpened:
        setLastError(QStringLiteral("greška OpenPrinter"));
        return 0;
    case RawPrintJob::Refused:
        qWarning() << objectName() << job.errorText();
        return 0;
    case RawPrintJob::PartlyTaken:
        return 0;
    }
    return 0;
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
