#include "DebugMute.h"

namespace {
// A plain counter: the log handler asks it until the end of the process.
thread_local int mutes = 0;
} // namespace

DebugMute::DebugMute()
{
    ++mutes;
}

DebugMute::~DebugMute()
{
    --mutes;
}

bool DebugMute::isActive()
{
    return mutes > 0;
}
