#pragma once

#include "FixedClock.h"
#include "ReceiptFixture.h"
#include "Tremol.h"
#include "TremolImitator.h"

#include <QScopedPointer>


// A Tremol model wired to an imitated device in the test's thread. The
// printer's work cycle runs on its own timers; reply deadlines run on
// the program's clock, which the rig pins and the test moves.
struct TremolRig
{
    explicit TremolRig(const QString &className = QStringLiteral("Tremol"));
    ~TremolRig();

    // Prints the receipt; true once the printer ended it either way.
    bool print(FPReceipt &receipt, int timeoutMs = 10000);
    // Runs the work cycle until nothing is queued or awaited.
    bool drain(int timeoutMs = 10000);
    // Runs the work cycle until the device information has been read.
    bool settle(int timeoutMs = 10000);
    // Lets the reply window of the command in flight pass, once.
    void passDeadline(qint64 msecs = 1001);

    FixedClock clock;
    QScopedPointer<Tremol> fp;
    TremolImitator device;
};
