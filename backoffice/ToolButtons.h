#pragma once

#include <Qt>

class QString;
class QToolButton;
class QWidget;

// The named, iconed tool buttons the back-office windows are built from.
namespace ToolButtons {
// An icon size of 0 keeps the style's own.
QToolButton *make(QWidget *parent, const char *name, const QString &text, const char *icon, int iconSize,
                  Qt::ToolButtonStyle style);
}
