#pragma once

#include "EpsonImitator.h"
#include "EpsonTMT81F.h"
#include "FixedClock.h"
#include "ReceiptFixture.h"

#include <QScopedPointer>

// The Epson driver wired to an imitated device in the test's thread. The
// printer's work cycle runs on its own timers; reply deadlines run on the
// program's clock, which the rig pins and the test moves.
struct EpsonRig
{
    EpsonRig();
    ~EpsonRig();

    // Prints the receipt; true once the printer ended it either way.
    bool print(FPReceipt &receipt, int timeoutMs = 10000);
    // Runs the work cycle until nothing is queued or awaited.
    bool drain(int timeoutMs = 10000);
    // Moves the clock on and lets the work cycle see it.
    void pass(qint64 msecs);

    FixedClock clock;
    QScopedPointer<EpsonTMT81F> fp;
    EpsonImitator device;
};
