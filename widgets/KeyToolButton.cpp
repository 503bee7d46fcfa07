/*
 * Sets the button up in its constructor alone; an empty shortcut or icon name is skipped.
 */
#include "KeyToolButton.h"

#include <QIcon>
#include <QKeySequence>

KeyToolButton::KeyToolButton(QWidget *parent, const QString &objectName, const QString &text, const QString &shortcut,
                             const QString &icon)
    : QToolButton(parent)
{
    setObjectName(objectName);
    setText(text);
    // After setText(), which itself replaces the shortcut with the text's mnemonic or clears it.
    if (!shortcut.isEmpty())
        setShortcut(QKeySequence(shortcut));
    if (!icon.isEmpty())
        setIcon(QIcon(icon));
    setIconSize(QSize(48, 48));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setFocusPolicy(Qt::NoFocus);
}
