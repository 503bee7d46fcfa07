#pragma once

#include <QDateTime>

// The one place the program asks for "now". Tests pin or move it so that
// rules built on elapsed time run without waiting.
class TimeSource
{
public:
    static QDateTime now();
    // "now" as milliseconds since 1970 UTC, without building a date: the
    // cheap form for code on hot paths (every log line).
    static qint64 currentMSecsSinceEpoch();
    static QTime currentTime() { return now().time(); }

    // Test seams: a fixed "now" that only moves when told to.
    static void setNow(const QDateTime &now);
    static void advance(qint64 msecs);
    static void reset();
    static bool isFixed();
};
