#pragma once

#include <QToolBar>

class QMenu;
class QStackedWidget;

// Tool-bar fillers: from a menu, from a page stack, or a tab-raising action.
class ToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit ToolBar(QWidget *parent = nullptr);

public slots:
    void loadFromMenu(QMenu *menu);
    void loadFromStackedWidget(QStackedWidget *stack);
    void addTabItem(QString item, QString icon);
};
