#include "ModalHelper.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

namespace ModalHelper {

namespace {

// Time enough for a dialog that a step opens at once, even under load.
constexpr int patience = 20000;
// A real timer between looks, so that a local loop waiting meanwhile is
// not kept spinning.
constexpr int interval = 5;

void poll(std::function<QWidget *()> find, std::function<void(QWidget *)> action, QDeadlineTimer deadline, int delay)
{
    QTimer::singleShot(delay, qApp, [find, action, deadline] {
        if (QWidget *widget = find()) {
            action(widget);
            return;
        }
        if (!deadline.hasExpired())
            poll(find, action, deadline, interval);
    });
}

} // namespace

void onNextModal(std::function<void(QWidget *)> action)
{
    poll([] { return QApplication::activeModalWidget(); }, action, QDeadlineTimer(patience), 0);
}

void onNextPopup(std::function<void(QWidget *)> action)
{
    poll([] { return QApplication::activePopupWidget(); }, action, QDeadlineTimer(patience), 0);
}

void onModal(std::function<bool(QWidget *)> matches, std::function<void(QWidget *)> action, int msecs)
{
    poll(
        [matches] {
            QWidget *widget = QApplication::activeModalWidget();
            return widget && matches(widget) ? widget : nullptr;
        },
        action, QDeadlineTimer(msecs), 0);
}

} // namespace ModalHelper
