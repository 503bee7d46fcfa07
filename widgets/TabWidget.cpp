#include "TabWidget.h"

TabWidget::TabWidget(QWidget *parent)
    : QTabWidget(parent)
{
}

void TabWidget::setSenderParentCurrentWidget()
{
    QObject *source = sender();
    if (!source)
        return;
    auto *page = qobject_cast<QWidget *>(source->parent());
    if (!page)
        return;
    // Pages placed into the tab widget are also reachable by index.
    if (indexOf(page) >= 0)
        setCurrentWidget(page);
}
