#pragma once

#include "Datecs.h"
#include "DatecsImitator.h"
#include "ReceiptFixture.h"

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
