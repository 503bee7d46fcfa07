#pragma once

#include <functional>

class QWidget;

// Acts on the next modal dialog or pop-up menu once its own event loop
// runs (file dialogs to fill in, menus to read and close). It waits for it
// by time, not by turns of the event loop: a loaded machine or a program
// that spins local loops (a start-up waiting for its servers) may turn
// them many times before the dialog shows. A helper whose dialog never
// comes lapses after a while.
namespace ModalHelper {

void onNextModal(std::function<void(QWidget *)> action);
void onNextPopup(std::function<void(QWidget *)> action);
// The next modal widget that `matches` accepts, within `msecs`; others
// are left to whoever answers them.
void onModal(std::function<bool(QWidget *)> matches, std::function<void(QWidget *)> action, int msecs);

} // namespace ModalHelper
