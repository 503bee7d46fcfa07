#pragma once

#include <QLoggingCategory>
#include <QString>

// Lines for whoever reads the log, not for the cashier: notes of the
// program's own developers and notes on data that nobody at the till can
// mend. They keep their level (qCCritical(logOnly), qCWarning(logOnly))
// and reach the terminal, the log file, the log windows and the message
// handler's signals like any other line, so the log page lists them too.
// Only what puts text in front of the user (the tray's balloons, the status
// bar without a tray, the message pop-ups) leaves them out, so they never
// stand over a failure the cashier has to read there.
Q_DECLARE_LOGGING_CATEGORY(logOnly)

// Whether a message of that category was raised. The handler asks it until
// the very end of the process, so it compares plain bytes only.
bool isLogOnly(const char *category);

// The handler marks the text of a log-only line before it hands it on; a
// receiver that shows texts asks. The mark is on that very text: every copy
// the signals make of it carries it, in any thread and however late a
// queued call delivers it, while the same words written anew (a failure the
// user is to read) do not.
void markLogOnly(const QString &text);
bool isMarkedLogOnly(const QString &text);
