#include "StackedWidget.h"

#include "Object.h"

#include <QAction>
#include <QDebug>
#include <QToolBar>

StackedWidget::StackedWidget(QWidget *parent)
    : QStackedWidget(parent)
{
}

QToolBar *StackedWidget::createToolBar()
{
    auto *bar = new QToolBar;
    bar->setWindowTitle(objectName());
    bar->setToolTip(objectName());
    m_bar = bar;
    // Pages added before the first request get their buttons now; the bar
    // is not asked for again here, so no page gets two.
    for (int i = 0; i < count(); ++i)
        createPageAction(widget(i), bar);
    return bar;
}

int StackedWidget::addWidget(QWidget *w)
{
    const int index = QStackedWidget::addWidget(w);
    addWidgetToToolBar(w);
    return index;
}

void StackedWidget::addWidgetToToolBar(QWidget *w)
{
    if (!w)
        return;
    if (!m_bar) {
        // Building the bar makes the buttons of every page, this one too;
        // a bar that was built and deleted since gets no more buttons.
        if (m_toolBars.isEmpty())
            toolBar();
        return;
    }
    createPageAction(w, m_bar);
}

void StackedWidget::createPageAction(QWidget *w, QToolBar *bar)
{
    auto *action = new QAction(w);
    action->setCheckable(true);
    connect(w, &QWidget::windowIconChanged, action, &QAction::setIcon);
    connect(w, &QWidget::windowTitleChanged, action, &QAction::setToolTip);
    action->setIcon(w->windowIcon());
    action->setToolTip(w->objectName());
    bar->addAction(action);
    connect(action, SIGNAL(triggered(bool)), this, SLOT(toolBarActivateWidget(bool)));
    if (!m_defaultAction) {
        m_defaultAction = action;
        QStackedWidget::setCurrentWidget(w);
        setCurrentAction(action);
    }
    w->adjustSize();
}

void StackedWidget::toolBarActivateWidget(bool activate)
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    if (!activate) {
        // A click on the checked button unchecks it; keep it checked.
        action->setChecked(true);
        return;
    }
    if (auto *page = qobject_cast<QWidget *>(action->parent()))
        QStackedWidget::setCurrentWidget(page);
    setCurrentAction(action);
}

void StackedWidget::setCurrentWidget(QWidget *w)
{
    QStackedWidget::setCurrentWidget(w);
}

void StackedWidget::setCurrentAction(QAction *a)
{
    if (!m_bar)
        return;
    const auto actions = m_bar->actions();
    for (QAction *action : actions)
        action->setChecked(action == a);
}

void StackedWidget::selectDefault()
{
    if (m_defaultAction)
        m_defaultAction->activate(QAction::Trigger);
}

void StackedWidget::add(QString object, int location, int stretch)
{
    qDebug() << objectName() << "Dodavanje forme" << object << location << stretch;
    QObject *found = Object::findObject(object);
    if (!found) {
        qCritical() << objectName() << "Dodavanje forme 0" << location << stretch;
        return;
    }
    auto *w = qobject_cast<QWidget *>(found);
    if (!w) {
        qCritical() << object << "Ne nasledjuje QWidget";
        return;
    }
    addWidget(w);
}
