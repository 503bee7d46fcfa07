/*
 * Keeps one process-wide flag and makes guarded actions and widgets follow it. setGranted emits
 * changed, and each guard() call has connected its object to that signal, so objects guarded
 * earlier or later end in the same state. Widgets also carry a dynamic property that records
 * whether the gate hid them, which apply() and visibleAllowed() share, so that a returning right
 * shows only what the gate took away.
 */
#include "AdminRight.h"

#include <QAction>
#include <QDebug>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

namespace {

const char guardedProperty[] = "administration";
// Set on a pane the gate hid, so that it comes back with the right.
const char hiddenProperty[] = "administrationHidden";

} // namespace

AdminRight::AdminRight(QObject *parent)
    : QObject(parent)
{
}

AdminRight *AdminRight::instance()
{
    // Has no parent and is never deleted, so it outlives the widgets and actions connected to it.
    static AdminRight *right = new AdminRight;
    return right;
}

bool AdminRight::granted()
{
    return instance()->m_granted;
}

void AdminRight::setGranted(bool granted)
{
    AdminRight *right = instance();
    if (right->m_granted == granted)
        return;
    right->m_granted = granted;
    qDebug() << "Administratorska prava" << (granted ? "dodijeljena" : "oduzeta");
    emit right->changed(granted);
}

bool AdminRight::check(const QString &who, const QString &what)
{
    if (granted())
        return true;
    qCritical().noquote() << who << what << QStringLiteral(": potrebna su administratorska prava");
    return false;
}

bool AdminRight::isGuarded(const QObject *object)
{
    return object && object->property(guardedProperty).toBool();
}

void AdminRight::guard(QAction *action)
{
    if (!action)
        return;
    action->setProperty(guardedProperty, true);
    const auto follow = [action](bool granted) {
        action->setVisible(granted);
        action->setEnabled(granted);
    };
    follow(granted());
    // With the action as context object the connection ends when the action is destroyed, so the
    // captured pointer is not used after that.
    connect(instance(), &AdminRight::changed, action, follow);
}

void AdminRight::guard(QWidget *widget)
{
    if (!widget)
        return;
    widget->setProperty(guardedProperty, true);
    if (!granted())
        apply(widget, false);
    connect(instance(), &AdminRight::changed, widget, [widget](bool granted) { apply(widget, granted); });
}

void AdminRight::apply(QWidget *widget, bool granted)
{
    if (granted) {
        widget->setEnabled(true);
        // Without the mark the program hid the widget itself, so it is enabled but stays hidden.
        if (!widget->property(hiddenProperty).toBool())
            return;
        widget->setProperty(hiddenProperty, false);
        // A page of a stack is shown by its stack only when it is current.
        if (auto *stack = qobject_cast<QStackedWidget *>(widget->parentWidget())) {
            if (stack->currentWidget() == widget)
                widget->show();
        } else if (widget->parentWidget()) {
            widget->show();
        }
        return;
    }
    widget->setEnabled(false);
    // A closed window gets no mark and does not reopen by itself when the right returns.
    if (widget->isWindow() && widget->isVisible()) {
        widget->close();
        return;
    }
    // isHidden() is also true for a widget that was never shown. The attribute tells a deliberate
    // hide() from that case, and only the deliberate one is left unmarked.
    const bool explicitlyHidden = widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (!explicitlyHidden) {
        // Hidden explicitly, a pane stays hidden when its parent shows.
        widget->setProperty(hiddenProperty, true);
        widget->hide();
    }
}

bool AdminRight::visibleAllowed(QWidget *widget, bool visible)
{
    if (!visible || granted())
        return visible;
    qWarning() << (widget ? widget->objectName() : QString()) << "samo za administratore: nije prikazan";
    // Remembers the refused wish, so that apply() can show the pane once the right is granted.
    if (widget)
        widget->setProperty(hiddenProperty, true);
    return false;
}
