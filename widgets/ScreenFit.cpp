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
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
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
