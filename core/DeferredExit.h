#pragma once

// Asks the application to leave its main event loop with an exit code.
// QCoreApplication::exit does nothing before that loop runs, and inside a
// nested loop (a modal box, a network wait) it would end that loop instead,
// so the request waits until the outermost loop runs with no modal window
// open. A plain local loop at start-up (before the main loop) that no
// window belongs to cannot be told from the main loop and would end.
namespace DeferredExit {

void request(int code);
// Milliseconds between looks while a nested event loop is running.
constexpr int retryInterval = 100;

} // namespace DeferredExit
