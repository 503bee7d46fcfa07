#pragma once

#include <functional>

class QWidget;

// Acts on the next modal dialog or pop-up menu once its own event loop
// runs (file dialogs to fill in, menus to read and close).
namespace ModalHelper {

void onNextModal(std::function<void(QWidget *)> action);
void onNextPopup(std::function<void(QWidget *)> action);

} // namespace ModalHelper
