/*
 * Fills a tool bar with actions taken from a menu, made from stack pages, or made to raise a tab.
 * Menu actions are shared, not copied, so their state and handlers stay those of the menu.
 */
#include "ToolBar.h"

#include "Object.h"
#include "TabWidget.h"

#include <QAction>
#include <QMenu>
#include <QStackedWidget>

ToolBar::ToolBar(QWidget *parent)
    : QToolBar(parent)
{
}

void ToolBar::loadFromMenu(QMenu *menu)
{
    setWindowTitle(objectName());
    setToolTip(objectName());
    if (!menu)
        return;
    const auto actions = menu->actions();
    for (QAction *action : actions) {
        // Entries without an icon are left out.
        if (!action->icon().isNull())
            addAction(action);
    }
}

void ToolBar::loadFromStackedWidget(QStackedWidget *stack)
{
    setWindowTitle(objectName());
    setToolTip(objectName());
    if (!stack)
        return;
    for (int i = 0; i < stack->count(); ++i)
        addAction(new QAction(QIcon(QStringLiteral(":/RES/rampa.png")), stack->widget(i)->objectName(), this));
}

void ToolBar::addTabItem(QString item, QString icon)
{
    QObject *component = Object::findObject(item);
    if (!component)
        return;
    auto *tabs = qobject_cast<TabWidget *>(component->parent());
    if (!tabs)
        return;
    // The component must be the action's parent: the connected slot finds the page through
    // sender()->parent().
    auto *action = new QAction(QIcon(icon), QString(), component);
    addAction(action);
    connect(action, SIGNAL(triggered()), tabs, SLOT(setSenderParentCurrentWidget()));
}
