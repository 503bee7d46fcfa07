/*
 * Keeps one mode flag and one list of live objects for the process; constructor and destructor
 * keep the list current.
 */
#include "ResponsiveWidget.h"

namespace {

bool &mode()
{
    static bool on = false;
    return on;
}

QList<ResponsiveWidget *> &list()
{
    static QList<ResponsiveWidget *> widgets;
    return widgets;
}

} // namespace

ResponsiveWidget::ResponsiveWidget()
{
    list().append(this);
}

ResponsiveWidget::~ResponsiveWidget()
{
    list().removeOne(this);
}

bool ResponsiveWidget::responsiveMode()
{
    return mode();
}

void ResponsiveWidget::setResponsiveMode()
{
    mode() = true;
}

// Returns a copy, so the list may change while a caller walks it.
QList<ResponsiveWidget *> ResponsiveWidget::instances()
{
    return list();
}
