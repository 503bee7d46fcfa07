/*
 * Places registered components into a window in one walk over a copy of the registry. Each object
 * is first offered to the menu and tool bar steps, which pass over what is not theirs, and is then
 * placed as a widget or a layout under the object found at its parent path. The type of that
 * parent decides how it is added. The guarded pointers of the copy serve the walk, and also tell
 * setCentral which old central widget must survive being replaced.
 */
#include "GuiComposer.h"

#include "AdminRight.h"
#include "HBoxLayout.h"
#include "Interfaces.h"
#include "Object.h"
#include "StackedWidget.h"
#include "VBoxLayout.h"

#include <QAction>
#include <QBoxLayout>
#include <QDebug>
#include <QMainWindow>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

GuiComposer::GuiComposer(QMainWindow *window, QToolButton *mainButton)
    : m_window(window)
    , m_mainButton(mainButton)
{
}

void GuiComposer::compose()
{
    // A snapshot: objects registered during the walk (the tool bars' second
    // paths) are not visited, and objects deleted meanwhile are skipped.
    const QMap<QString, QObject *> objects = Object::objects();
    for (auto it = objects.cbegin(); it != objects.cend(); ++it)
        m_registered.insert(it.key(), it.value());

    // A path sorts before the longer paths that begin with it, so "/main/tabs" is handled before
    // "/main/tabs/a". Siblings are ordered as text: "/main/tabs/10" comes before "/main/tabs/2",
    // and tabs and pages appear in that order.
    for (auto it = m_registered.cbegin(); it != m_registered.cend(); ++it) {
        QObject *object = it.value().data();
        if (!object)
            continue;
        const QString path = it.key();
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        // These steps do not end the handling of an object: a menu or tool bar is a QWidget as
        // well and goes on to placeWidget.
        addMenu(object);
        addToolBar(object);
        addLentToolBar(object);
        if (auto *widget = qobject_cast<QWidget *>(object))
            placeWidget(path, widget, slash);
        else if (auto *layout = qobject_cast<QLayout *>(object))
            placeLayout(path, layout, slash);
    }
}

void GuiComposer::addMenu(QObject *object)
{
    auto *menu = qobject_cast<QMenu *>(object);
    if (!menu)
        return;
    menu->setTitle(menu->objectName());
    // The menu is the action's parent, so the entry disappears from the main button when the menu
    // is deleted.
    auto *action = new QAction(menu->icon(), menu->objectName(), menu);
    action->setMenu(menu);
    // An administration menu's entry is there only for administrators.
    if (AdminRight::isGuarded(menu))
        AdminRight::guard(action);
    m_mainButton->addAction(action);
}

void GuiComposer::addToolBar(QObject *object)
{
    auto *bar = qobject_cast<QToolBar *>(object);
    if (!bar)
        return;
    // A bar named "Sales" can also be found as "/qtb-Sales", besides the path it was registered
    // under.
    Object::registerObject(QStringLiteral("/qtb-") + bar->objectName(), bar);
    m_window->addToolBar(Qt::TopToolBarArea, bar);
}

void GuiComposer::addLentToolBar(QObject *object)
{
    if (object == m_window || !Object::answers(object, QStringLiteral("ToolBarInterface")))
        return;
    auto *lender = qobject_cast<ToolBarInterface *>(object);
    // An object that only claims the interface by name, or lends no bar at the moment, ends up as
    // null here and is skipped.
    QToolBar *bar = lender ? lender->toolBar() : nullptr;
    if (!bar)
        return;
    Object::registerObject(QStringLiteral("/tbi-") + bar->objectName(), bar);
    m_window->addToolBar(Qt::TopToolBarArea, bar);
}

void GuiComposer::followIcon(QWidget *container, QWidget *first)
{
    // Connecting alone would miss an icon that was set earlier, so the present one is copied
    // first.
    container->setWindowIcon(first->windowIcon());
    QObject::connect(first, &QWidget::windowIconChanged, container, &QWidget::setWindowIcon);
}

void GuiComposer::setCentral(QMainWindow *window, QWidget *page)
{
    QWidget *previous = window->centralWidget();
    if (previous == page)
        return;
    bool registered = false;
    // A component deleted since the copy was made is null here and would match a window without a
    // central widget; the test of previous below covers that.
    for (const QPointer<QObject> &object : qAsConst(m_registered))
        registered = registered || object.data() == previous;
    // setCentralWidget deletes the widget it replaces, so a registered one is taken out first.
    // With several components under the same window, the last in path order stays central.
    if (previous && registered)
        window->takeCentralWidget();
    window->setCentralWidget(page);
}

void GuiComposer::placeWidget(const QString &path, QWidget *widget, int slash)
{
    // "/main" has its last slash at 0 and is a top-level widget, left alone without a message.
    // "/main/page" has it at 5, which gives the parent "/main".
    if (slash <= 0)
        return;
    QObject *parent = Object::findObject(path.left(slash));
    if (!parent) {
        qCritical().noquote() << m_window->objectName() + QStringLiteral(": QWidget objekat") << path
                              << "Nema roditelja";
        return;
    }
    // The first matching type wins. A parent of another kind, such as a plain QWidget, gets
    // nothing added and nothing is logged.
    if (auto *window = qobject_cast<QMainWindow *>(parent)) {
        setCentral(window, widget);
    } else if (auto *layout = qobject_cast<QLayout *>(parent)) {
        layout->addWidget(widget);
    } else if (auto *tabs = qobject_cast<QTabWidget *>(parent)) {
        tabs->addTab(widget, widget->objectName());
    } else if (auto *stack = qobject_cast<StackedWidget *>(parent)) {
        stack->addWidget(widget);
        // Only the first widget lends its icon to the container; later ones leave it as it is.
        if (stack->count() == 1)
            followIcon(stack, widget);
    } else if (auto *plainStack = qobject_cast<QStackedWidget *>(parent)) {
        plainStack->addWidget(widget);
    } else if (auto *splitter = qobject_cast<QSplitter *>(parent)) {
        splitter->addWidget(widget);
        if (splitter->count() == 1)
            followIcon(splitter, widget);
    }
}

void GuiComposer::placeLayout(const QString &path, QLayout *layout, int slash)
{
    // A path without "/" has no parent path either: it must not be taken
    // for its own parent.
    if (slash <= 0) {
        qCritical().noquote() << m_window->objectName() + QStringLiteral(": QLayout") << path << "Nema roditelja";
        return;
    }
    // Unlike in placeWidget, a parent that is not found is passed over without a log line.
    QObject *parent = Object::findObject(path.left(slash));
    if (!parent)
        return;
    if (auto *tabs = qobject_cast<QTabWidget *>(parent)) {
        // Tabs, stacks, splitters and main windows take widgets, not layouts, so the layout gets a
        // page of its own, which then owns it.
        auto *page = new QWidget(tabs);
        page->setLayout(layout);
        tabs->addTab(page, layout->objectName());
    } else if (auto *stack = qobject_cast<StackedWidget *>(parent)) {
        auto *page = new QWidget;
        page->setLayout(layout);
        if (auto *box = qobject_cast<VBoxLayout *>(layout)) {
            // The page takes over the box's icon and follows its changes; a layout of another
            // class leaves the page without one.
            page->setWindowIcon(QIcon(box->icon()));
            QObject::connect(box, &VBoxLayout::windowIconChanged, page, &QWidget::setWindowIcon);
        } else if (auto *hbox = qobject_cast<HBoxLayout *>(layout)) {
            page->setWindowIcon(QIcon(hbox->icon()));
            QObject::connect(hbox, &HBoxLayout::windowIconChanged, page, &QWidget::setWindowIcon);
        }
        stack->addWidget(page);
    } else if (auto *plainStack = qobject_cast<QStackedWidget *>(parent)) {
        auto *page = new QWidget;
        page->setLayout(layout);
        plainStack->addWidget(page);
    } else if (auto *splitter = qobject_cast<QSplitter *>(parent)) {
        auto *page = new QWidget;
        page->setLayout(layout);
        splitter->addWidget(page);
    } else if (auto *window = qobject_cast<QMainWindow *>(parent)) {
        auto *page = new QWidget;
        page->setLayout(layout);
        setCentral(window, page);
    } else if (auto *widget = qobject_cast<QWidget *>(parent)) {
        // Must stay after the tab, stack, splitter and main window tests, since those are QWidgets
        // too and would be caught here. A widget holds one layout: Qt refuses a second.
        widget->setLayout(layout);
    } else if (auto *box = qobject_cast<QBoxLayout *>(parent)) {
        box->addLayout(layout, 0);
    } else if (qobject_cast<QLayout *>(parent)) {
        // A grid, for example, would need a row and column, which a path does not give.
        qWarning().noquote() << m_window->objectName() + QStringLiteral(": QLayout") << path
                             << "roditelj nije box layout, nije postavljen";
    }
}
