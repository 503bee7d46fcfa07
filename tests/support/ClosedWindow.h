#pragma once

class QWidget;

// A window closed as a person closes it, then the event loop left to run
// for a moment as the program's own goes on: what the window's destruction
// queued (a model's deleteLater, and what that model's destruction queues
// in turn) has run when it returns.
namespace ClosedWindow {

void close(QWidget *window);

} // namespace ClosedWindow
