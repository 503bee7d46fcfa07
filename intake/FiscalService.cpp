/*
 * Resolves a printer path before storing it: one that finds no fiscal printer, the empty one
 * included, is logged and dropped without a signal, so a printer once set can be replaced but not
 * cleared.
 */
#include "FiscalService.h"

#include "FiscalPrinter.h"

#include <QDebug>

FiscalService::FiscalService(QObject *parent)
    : Object(parent)
{
}

void FiscalService::setPrinter(QString printer)
{
    if (printer == m_printer)
        return;
    QObject *found = printer.isEmpty() ? nullptr : Object::findObject(printer);
    if (!qobject_cast<FiscalPrinter *>(found)) {
        // An earlier path that named a printer stays in force.
        qCritical() << objectName() << printer << "Nije Fiskalni stampac";
        return;
    }
    qDebug() << found;
    m_printer = printer;
    emit printerChanged(printer);
}

bool FiscalService::printReceipt(FPReceipt *receipt)
{
    Q_UNUSED(receipt)
    return false;
}
