#include "ModalHelper.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace ModalHelper {

namespace {

void poll(std::function<QWidget *()> find, std::function<void(QWidget *)> action, int triesLeft)
{
    QTimer::singleShot(0, qApp, [find, action, triesLeft] {
        if (QWidget *widget = find()) {
            action(widget);
            return;
        }
        if (triesLeft > 0)
            poll(find, action, triesLeft - 1);
    });
}

} // namespace

void onNextModal(std::function<void(QWidget *)> action)
{
    poll([] { return QApplication::activeModalWidget(); }, action, 1000);
}

void onNextPopup(std::function<void(QWidget *)> action)
{
    poll([] { return QApplication::activePopupWidget(); }, action, 1000);
}

} // namespace ModalHelper
