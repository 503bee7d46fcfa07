#pragma once

#include <QRect>

class QWidget;

// Keeps a top-level window inside the screen's work area: a size remembered
// or designed for a large screen (1200×900, 647×810) would put the totals,
// F10 or a dialog's buttons below the edge of a 1366×768 till.
namespace ScreenFit {

// The work area (the screen less task bars) of the screen the window is on.
QRect availableGeometry(const QWidget *window);
// Shrinks the window to the area, room for its frame included, as far as
// its minimum size allows, and moves it inside. A top-level window not yet
// shown gets its size now and, unless it was given a place, the middle of
// the area, so the window manager does not choose one off the screen.
void fit(QWidget *window, const QRect &available);
void fit(QWidget *window);

} // namespace ScreenFit
