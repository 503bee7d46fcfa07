#pragma once

// Asks the application to leave its main event loop with an exit code.
// QCoreApplication::exit does nothing before that loop runs, and inside a
// nested loop (a modal box, a network wait) it would end that loop instead.
// So a request made before the main loop is kept for exec(), which then
// does not start the loop at all; a later one waits until the outermost
// loop runs with no modal window open.
namespace DeferredExit {

void request(int code);
// Runs the main event loop, unless an exit was requested before it.
int exec();
// Whether an exit was asked for before the main loop: the start-up stops.
bool requestedBeforeMainLoop();
// Milliseconds between looks while a nested event loop is running.
constexpr int retryInterval = 100;

} // namespace DeferredExit
