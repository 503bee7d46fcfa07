#pragma once

#include "TimeSource.h"

// Pins the program's clock for one test and releases it afterwards.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime &start = QDateTime(QDate(2026, 1, 15), QTime(10, 0)))
    {
        TimeSource::setNow(start);
    }
    ~FixedClock() { TimeSource::reset(); }
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;

    void advance(qint64 msecs) { TimeSource::advance(msecs); }
    void set(const QDateTime &now) { TimeSource::setNow(now); }
};
