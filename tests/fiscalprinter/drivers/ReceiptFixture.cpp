/*
 * Fills receipts from compact test data and waits in the event loop until the printer reports an
 * end.
 */
#include "ReceiptFixture.h"

#include "FiscalPrinter.h"

#include <QSignalSpy>
#include <QtTest>

bool printAndWait(FiscalPrinter *printer, FPReceipt &receipt, int timeoutMs)
{
    // The spies exist before printing starts, so a signal emitted inside printReceipt is counted
    // too.
    QSignalSpy completed(&receipt, &FPReceipt::completed);
    QSignalSpy failed(&receipt, &FPReceipt::failed);
    printer->printReceipt(&receipt);
    return QTest::qWaitFor([&]() { return completed.count() + failed.count() > 0; }, timeoutMs);
}

bool skippedUnprinted(FiscalPrinter *printer, FPReceipt &receipt, int timeoutMs)
{
    // Separate spies are needed because those in printAndWait end with it, and its result does not
    // tell completion from failure.
    QSignalSpy completed(&receipt, &FPReceipt::completed);
    QSignalSpy failed(&receipt, &FPReceipt::failed);
    if (!printAndWait(printer, receipt, timeoutMs))
        return false;
    return completed.count() == 1 && failed.count() == 0 && receipt.fiscalId() == 0;
}

void fillReceipt(FPReceipt &receipt, int id, const QList<SaleLine> &sales, const QList<QPair<int, double>> &payments)
{
    // Clearing first lets one receipt object be filled again without keeping earlier sales or
    // payments.
    receipt.clear();
    receipt.id = id;
    receipt.user.id = 3;
    receipt.user.name = QStringLiteral("Ana");
    for (const SaleLine &line : sales) {
        FPSale sale;
        sale.item = line.item;
        sale.quantity = line.quantity;
        sale.price = line.price;
        sale.discountPrice = line.discountPrice;
        sale.discountPercent = line.discountPercent;
        sale.name = line.name;
        receipt.sales << sale;
    }
    for (const auto &p : payments) {
        FPPayment payment;
        payment.type = p.first;
        payment.received = p.second;
        receipt.payments << payment;
    }
}
