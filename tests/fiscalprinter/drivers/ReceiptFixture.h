#pragma once

#include "FPReceipt.h"

#include <QList>
#include <QPair>
#include <QString>

class FiscalPrinter;

// A receipt of cashier 3 "Ana": sales as (item, quantity, price, discount
// amount, discount percent, name), payments as (type, amount).
struct SaleLine {
    int item;
    double quantity;
    double price;
    double discountPrice;
    double discountPercent;
    QString name;
};
void fillReceipt(FPReceipt &receipt, int id, const QList<SaleLine> &sales, const QList<QPair<int, double>> &payments);

// Hands the receipt to the printer; true once the printer ended it either way.
bool printAndWait(FiscalPrinter *printer, FPReceipt &receipt, int timeoutMs);
// Prints a receipt the printer is to skip (nothing to print, printEmpty
// off): true when it completed, did not fail and got no fiscal number.
bool skippedUnprinted(FiscalPrinter *printer, FPReceipt &receipt, int timeoutMs = 10000);
