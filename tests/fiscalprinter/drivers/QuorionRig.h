#pragma once

#include "FixedClock.h"
#include "QUORION.h"
#include "QuorionImitator.h"

#include <QDateTime>
#include <QScopedPointer>
#include <QString>

// A QUORION model, created by its class name, wired to the imitated
// register in the test's thread; reply deadlines run on the pinned program
// clock. The register knows items 5 "Sok" and 17 "Kafa".
struct QuorionRig
{
    explicit QuorionRig(const QString &className = QStringLiteral("QUORION"));

    // Runs the work cycle until nothing is queued or awaited.
    bool drain(int timeoutMs = 10000);
    // Starts the work cycle and waits until the start-up questions are
    // answered.
    bool start();

    FixedClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 2, 30))};
    QuorionImitator device;
    QScopedPointer<QUORION> fp;
};
