#pragma once

#include "Interfaces.h"
#include "Layout.h"

#include <QPointer>
#include <QStackedWidget>

class QAction;

// A page stack whose tool bar carries one checkable button per page.
class StackedWidget : public QStackedWidget, public ToolBarInterface, public Layout
{
    Q_OBJECT
    Q_INTERFACES(ToolBarInterface Layout)

public:
    Q_INVOKABLE explicit StackedWidget(QWidget *parent = nullptr);

    QToolBar *createToolBar() override;
    // Adds w as the last page together with its tool-bar button.
    int addWidget(QWidget *w);

public slots:
    void selectDefault();
    void toolBarActivateWidget(bool activate);
    void setCurrentWidget(QWidget *w);
    void setCurrentAction(QAction *a);

protected slots:
    void addWidgetToToolBar(QWidget *w);

public slots:
    void add(QString object, int location = 0, int stretch = 0) override;

private:
    void createPageAction(QWidget *w, QToolBar *bar);

    QPointer<QToolBar> m_bar;
    // Owned by its page; gone when the page is deleted.
    QPointer<QAction> m_defaultAction;
};
