#pragma once

// The end of every run, whatever ended the event loop (the user menu's
// exit, a signal, a failed start): the windows the user opened go while
// the database and their models still exist, pool work ends, finished jobs
// are freed, the database connections are closed and the log is written
// out. What is left for the process's own teardown is then only what
// lives for the whole process.
namespace ProgramShutdown {

void run();

} // namespace ProgramShutdown
