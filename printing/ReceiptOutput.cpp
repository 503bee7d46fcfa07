/*
 * Shows the printer's mirror for confirmation and then sends the receipt bytes, turning a failure
 * signalled during the write into the printer's lastError with the receipt named in it.
 */
#include "ReceiptOutput.h"

#include "ReceiptForm.h"
#include "TicketPrinter.h"

#include <QCoreApplication>
#include <QDebug>

namespace ReceiptOutput {

bool confirmed(TicketPrinter *printer, const QString &title)
{
    ReceiptForm form;
    form.setWindowTitle(title);
    form.setDocument(printer->mirrorDocument());
    if (form.exec() == QDialog::Accepted)
        return true;
    qDebug() << printer->objectName() << "Korisnik nije potvrdio štampu";
    return false;
}

void write(TicketPrinter *printer, const QByteArray &bytes, const QString &what)
{
    qDebug() << printer->objectName() << "PRINT:\n" << printer->mirrorDocument()->toHtml();
    bool failed = false;
    // The lambda writes to a local variable, so the connection must end before this function
    // returns. It hears only failures signalled while write() runs, as rawPrint does.
    const auto watch = QObject::connect(printer, &TicketPrinter::ticketFailed, printer, [&failed] { failed = true; });
    printer->write(bytes);
    QObject::disconnect(watch);
    if (failed)
        printer->setLastError(QCoreApplication::translate("ReceiptOutput", "Račun nije odštampan: %1").arg(what));
}

} // namespace ReceiptOutput
