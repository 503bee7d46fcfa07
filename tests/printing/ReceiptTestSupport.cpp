/*
 * Collects what a printer emits through its sent signal and joins the pieces for comparison in
 * tests.
 */
#include "ReceiptTestSupport.h"

#include "TicketPrinter.h"

WriteRecorder::WriteRecorder(TicketPrinter *printer)
{
    connect(printer, &TicketPrinter::sent, this, [this](const QByteArray &data) { writes << data; });
}

QByteArray WriteRecorder::all() const
{
    QByteArray joined;
    for (const QByteArray &w : writes)
        joined += w;
    return joined;
}
