/*
 * Remembers widgets in the order they came, so that the keyboard focus can return to the latest
 * one still alive.
 */
#include "FocusManager.h"

FocusManager *FocusManager::instance()
{
    static FocusManager *manager = new FocusManager;
    return manager;
}

void FocusManager::push(QWidget *widget)
{
    // Later pushes leave the current widget as it is.
    if (m_stack.isEmpty())
        m_current = widget;
    m_stack.append(widget);
}

void FocusManager::setCurrent(QWidget *widget)
{
    // A widget already listed keeps its place in the order.
    if (!m_stack.contains(widget))
        m_stack.append(widget);
    m_current = widget;
}

void FocusManager::restoreFocus()
{
    for (int i = m_stack.size() - 1; i >= 0; --i) {
        if (QWidget *w = m_stack.at(i)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}
