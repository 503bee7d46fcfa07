#include "ButtonWords.h"

#include <QAction>
#include <QIcon>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace ButtonWords {

namespace {

bool hasPicture(const QIcon &icon)
{
    return !icon.isNull() && !icon.availableSizes().isEmpty();
}

// Qt's own buttons draw an arrow, not a picture: a tab bar's scroll
// buttons and a tool bar's extension button are left as Qt made them.
bool drawsItself(const QToolButton *button)
{
    const QWidget *parent = button->parentWidget();
    return button->arrowType() != Qt::NoArrow || qobject_cast<const QTabBar *>(parent)
           || (qobject_cast<const QToolBar *>(parent) && button->objectName().startsWith(QLatin1String("qt_")));
}

} // namespace

int ensure(QWidget *root)
{
    if (!root)
        return 0;
    int changed = 0;
    const QList<QToolButton *> buttons = root->findChildren<QToolButton *>();
    for (QToolButton *button : buttons) {
        if (hasPicture(button->icon()) || drawsItself(button))
            continue;
        bool touched = false;
        if (button->text().trimmed().isEmpty()) {
            QAction *action = button->defaultAction();
            QString words = button->toolTip();
            if (words.isEmpty() && action)
                words = action->text();
            if (words.isEmpty())
                words = button->objectName();
            if (!words.isEmpty()) {
                // A button shows its action's words again at every change
                // of the action (a page button checked by a page switch):
                // the words go on the action, or they would be lost.
                if (action)
                    action->setText(words);
                else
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
