/*
 * Formats a command for the log; the saver restores the stream's own formatting when the function
 * returns.
 */
#include "FiscalPrinterCommand.h"

QDebug operator<<(QDebug debug, const FiscalPrinterCommand &command)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << command.name << "(0x" << QString::number(command.code, 16) << ")"
                              << " Podaci:" << command.data.toPercentEncoding(":;, #*-+/.?_");
    return debug;
}
