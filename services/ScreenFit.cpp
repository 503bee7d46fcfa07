#include "ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace {

// Before a window is first shown its frame is unknown; the style's title
// bar and frame width stand in for the window manager's.
QSize frameAllowance(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    if (window->isVisible() && frame != inner)
        return frame.size() - inner.size();
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return QSize(0, 0);
    const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return QSize(2 * border, title + 2 * border);
}

} // namespace

QRect ScreenFit::availableGeometry(const QWidget *window)
{
    QScreen *screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void ScreenFit::fit(QWidget *window, const QRect &available)
{
    if (!window || available.isEmpty() || window->isMaximized() || window->isFullScreen())
        return;
    const QSize frame = frameAllowance(window);
    const QSize room = (available.size() - frame).expandedTo(QSize(0, 0));
    // A window never shown takes, as it shows, the size its contents ask
    // for, and the window manager puts it where it likes: on a 1280×1024
    // screen a review window landed across the bottom edge. Its size is
    // settled here as showing would settle it, and a window of its own
    // (a dialog with a parent is centred on that by Qt) gets the middle of
    // the area as its place.
    const bool unshown = !window->testAttribute(Qt::WA_WState_Created);
    if (unshown && !window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    if (unshown && !window->testAttribute(Qt::WA_Moved) && !window->parentWidget()) {
        const QSize outer = size + frame;
        window->move(available.left() + qMax(0, (available.width() - outer.width()) / 2),
                     available.top() + qMax(0, (available.height() - outer.height()) / 2));
    }
    // Inside the area when it fits, else at its top left corner.
    const int x = qBound(available.left(), window->x(), qMax(available.left(), available.right() - size.width() - frame.width() + 1));
    const int y = qBound(available.top(), window->y(), qMax(available.top(), available.bottom() - size.height() - frame.height() + 1));
    if (QPoint(x, y) != window->pos())
        window->move(x, y);
}

void ScreenFit::fit(QWidget *window)
{
    fit(window, availableGeometry(window));
}
