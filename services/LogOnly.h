#pragma once

#include <QLoggingCategory>

// Lines for whoever reads the log, not for the cashier: notes of the
// program's own developers and notes on data that nobody at the till can
// mend. They keep their level (qCCritical(logOnly), qCWarning(logOnly))
// and reach the terminal, the log file and the log windows like any other
// line; the message handler's per-level signals, which the installations
// wire to the tray's balloons (the status bar without a tray) and to the
// message pop-up, do not carry them, so they never stand over a failure
// the cashier has to read there.
Q_DECLARE_LOGGING_CATEGORY(logOnly)

// Whether a message of that category was raised. The handler asks it until
// the very end of the process, so it compares plain bytes only.
bool isLogOnly(const char *category);
