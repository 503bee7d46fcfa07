#pragma once

#include "Datecs.h"
#include "DatecsImitator.h"

#include <QScopedPointer>

// A Datecs model wired to an imitated device in the test's thread. The
// printer's work cycle runs on its own timers; the reply deadlines run on
// the program's clock, which the test pins and moves.
struct DatecsRig
{
    explicit DatecsRig(const QString &className, DatecsImitator::Model model = DatecsImitator::Latin);
    ~DatecsRig();

    // Prints the receipt; true once the printer ended it either way.
    bool print(FPReceipt &receipt, int timeoutMs = 10000);
    // Runs the work cycle until the command queue is empty.
    bool drain(int timeoutMs = 10000);

    QScopedPointer<Datecs> fp;
    DatecsImitator device;
};

// A receipt: sales as (item, quantity, price, discount amount, discount
// percent, name), payments as (type, amount).
struct SaleLine {
    int item;
    double quantity;
    double price;
    double discountPrice;
    double discountPercent;
    QString name;
};
void fillReceipt(FPReceipt &receipt, int id, const QList<SaleLine> &sales, const QList<QPair<int, double>> &payments);
