#pragma once

#include <QDateTime>

#include <functional>

// The program's clock moves on by a second every 20 ms while `work` runs
// (from `now`, which follows it), so that the reply deadlines of a device
// that stays silent run out soon.
void withRunningClock(QDateTime &now, const std::function<void()> &work);
