#include "ButtonWords.h"

#include <QAction>
#include <QIcon>
#include <QToolButton>
#include <QWidget>

namespace ButtonWords {

namespace {

bool hasPicture(const QIcon &icon)
{
    return !icon.isNull() && !icon.availableSizes().isEmpty();
}

} // namespace

int ensure(QWidget *root)
{
    if (!root)
        return 0;
    int changed = 0;
    const QList<QToolButton *> buttons = root->findChildren<QToolButton *>();
    for (QToolButton *button : buttons) {
        if (hasPicture(button->icon()))
            continue;
        bool touched = false;
        if (button->text().trimmed().isEmpty()) {
            QString words = button->toolTip();
            if (words.isEmpty() && button->defaultAction())
                words = button->defaultAction()->text();
            if (words.isEmpty())
                words = button->objectName();
            if (!words.isEmpty()) {
                button->setText(words);
                touched = true;
            }
        }
        if (button->toolButtonStyle() == Qt::ToolButtonIconOnly && !button->text().trimmed().isEmpty()) {
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            touched = true;
        }
        changed += touched ? 1 : 0;
    }
    return changed;
}

} // namespace ButtonWords
