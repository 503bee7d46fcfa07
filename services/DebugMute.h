#pragma once

// While one lives on a thread, that thread's debug lines stay out of the
// log (warnings and errors do not). Work that loads rows by the thousand
// (a push's documents, each with its lines, payments and fiscal row) notes
// each batch in a line of its own instead of the lines every loader writes
// for every row: a year of sales made a log of hundreds of megabytes.
// Nests; other threads log as before.
class DebugMute
{
public:
    DebugMute();
    ~DebugMute();
    DebugMute(const DebugMute &) = delete;
    DebugMute &operator=(const DebugMute &) = delete;

    // Whether the calling thread's debug lines are left out now.
    static bool isActive();
};
