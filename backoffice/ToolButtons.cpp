/*
 * Builds a tool button owned by its parent through Qt's object tree, fully set up before it is
 * returned.
 */
#include "ToolButtons.h"

#include <QIcon>
#include <QToolButton>

QToolButton *ToolButtons::make(QWidget *parent, const char *name, const QString &text, const char *icon, int iconSize,
                               Qt::ToolButtonStyle style)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setIcon(QIcon(QLatin1String(icon)));
    // Negative sizes are skipped as well as 0.
    if (iconSize > 0)
        button->setIconSize(QSize(iconSize, iconSize));
    button->setToolButtonStyle(style);
    return button;
}
