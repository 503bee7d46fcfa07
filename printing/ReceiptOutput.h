#pragma once

#include <QByteArray>
#include <QString>

class TicketPrinter;

// The last steps every document receipt shares: the preview the user
// confirms, and handing the bytes to the printer.
namespace ReceiptOutput {

// Shows the printer's mirror in the receipt preview; false (and a debug
// line) when the user did not confirm.
bool confirmed(TicketPrinter *printer, const QString &title);

// Writes the receipt. A spool that fails becomes the printer's lastError,
// logged critical, so that a fiscalized receipt that never reached the
// paper reaches the cashier's tray.
void write(TicketPrinter *printer, const QByteArray &bytes, const QString &what);

} // namespace ReceiptOutput
