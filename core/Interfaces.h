#pragma once

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QWidget>
#include <QtPlugin>

// A component lends the main window a tool bar through this interface.
class ToolBarInterface
{
public:
    virtual QToolBar *createToolBar() = 0;
    // Created on first use; the same tool bar afterwards.
    QToolBar *toolBar()
    {
        if (m_toolBars.isEmpty())
            m_toolBars.append(createToolBar());
        return m_toolBars.first();
    }

protected:
    // A tool bar no window took over dies with its component; one a
    // window adopted belongs to that window.
    ~ToolBarInterface()
    {
        for (const QPointer<QToolBar> &bar : qAsConst(m_toolBars))
            if (bar && !bar->parent())
                delete bar.data();
    }
    QList<QPointer<QToolBar>> m_toolBars;
};

// A component creates and lends out a menu on request.
class MenuInterface
{
public:
    virtual QMenu *createMenu() = 0;
    QMenu *menu()
    {
        if (m_menus.isEmpty())
            m_menus.append(createMenu());
        return m_menus.first();
    }

protected:
    // As for tool bars: a menu nobody adopted dies with its component.
    ~MenuInterface()
    {
        for (const QPointer<QMenu> &menu : qAsConst(m_menus))
            if (menu && !menu->parent())
                delete menu.data();
    }
    QList<QPointer<QMenu>> m_menus;
};

// A component lends out its widget (an implementation may return itself).
class WidgetInterface
{
public:
    virtual QWidget *createWidget() = 0;
    QWidget *widget()
    {
        if (m_widgets.isEmpty())
            m_widgets.append(createWidget());
        return m_widgets.first();
    }

protected:
    ~WidgetInterface() = default;
    QList<QWidget *> m_widgets;
};

Q_DECLARE_INTERFACE(ToolBarInterface, "morvanek.ToolBarInterface")
Q_DECLARE_INTERFACE(MenuInterface, "morvanek.MenuInterface")
Q_DECLARE_INTERFACE(WidgetInterface, "morvanek.WidgetInterface")
