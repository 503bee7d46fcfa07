#pragma once

#include <QString>

// How one run of an SQL script went. A script goes through whatever single
// statements fail: each failure is logged and counted, and the next
// statement follows. It stops only when its session is gone (nothing after
// that may run, in that session or another) or, where the caller asked for
// it, at its first failure or its first lock given up on; and it does not
// run at all when its variables were not given.
struct SqlScriptRun
{
    enum Outcome { NotRun, WentThrough, Stopped };
    // What a failed statement does to the rest of the script: the next one
    // follows; or (a script inside a transaction that a failure takes back
    // anyway) nothing more runs; or the next one follows unless the failed
    // one gave up on a lock another session held (a schema step: what
    // follows was written for what that statement would have done, and the
    // whole step runs again later).
    enum OnFailure { GoOn, Stop, GoOnUnlessLocked };

    Outcome outcome = NotRun;
    // Statements that failed; a failed "--" statement only warns and is
    // not counted.
    int failed = 0;
    QString firstError;
    // Why the script did not run or stopped.
    QString reason;
    // It stopped because its session was gone.
    bool sessionLost = false;

    bool wentThrough() const { return outcome == WentThrough; }
    bool clean() const { return outcome == WentThrough && failed == 0; }
    // One line for the log and for messages: what failed and why.
    QString summary() const
    {
        switch (outcome) {
        case NotRun:
            return QStringLiteral("Skripta nije izvrsena: ") + reason;
        case Stopped:
            return QStringLiteral("Skripta prekinuta: ") + reason;
        case WentThrough:
            break;
        }
        if (failed == 0)
            return QStringLiteral("Skripta izvrsena bez greske");
        return QStringLiteral("Neuspjelih upita: %1, prva greska: %2").arg(failed).arg(firstError);
    }
};
