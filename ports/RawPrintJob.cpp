/*
 * Takes a printer backend through open, document, page, write and the matching ends, and turns the
 * first refusal into an outcome. A short write still ends the job normally and is reported last.
 */
#include "RawPrintJob.h"

#include <QDebug>

RawPrintJob::Outcome RawPrintJob::print(const QString &queue, const QString &documentName, const QByteArray &data)
{
    PrinterBackend &printer = m_backend;
    if (!printer.openPrinter(queue))
        return NotOpened;
    if (!printer.startDocument(documentName, QStringLiteral("RAW"))) {
        printer.closePrinter();
        return Refused;
    }
    if (!printer.startPage()) {
        printer.endDocument();
        printer.closePrinter();
        return Refused;
    }
    const qint64 written = printer.writeData(data);
    if (written < 0) {
        printer.endPage();
        printer.endDocument();
        printer.closePrinter();
        return Refused;
    }
    // Both ends run before either result is tested, so a failed endPage() still lets the document
    // end and the printer close.
    const bool pageEnded = printer.endPage();
    const bool documentEnded = printer.endDocument();
    printer.closePrinter();
    if (!pageEnded || !documentEnded)
        return Refused;
    if (written < data.size()) {
        qCritical() << "Stampacu NIJE predato " << data.size() - written << " od " << data.size() << " podataka";
        return PartlyTaken;
    }
    return Printed;
}
