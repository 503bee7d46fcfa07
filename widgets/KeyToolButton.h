#pragma once

#include <QString>
#include <QToolButton>

// The tool button of the sales-side dialogs: a 48×48 icon with a text under
// it that names the key and the action ("[Esc]\nOdustani"), answering that
// key, and taking no keyboard focus from the fields.
class KeyToolButton : public QToolButton
{
    Q_OBJECT

public:
    KeyToolButton(QWidget *parent, const QString &objectName, const QString &text, const QString &shortcut,
                  const QString &icon);
};
