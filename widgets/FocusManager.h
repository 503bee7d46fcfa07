#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// A process-wide stack of widgets that may take the keyboard focus back.
class FocusManager : public QObject
{
public:
    static FocusManager *instance();

    void push(QWidget *widget);
    void setCurrent(QWidget *widget);
    // Gives the focus to the newest live widget of the stack.
    void restoreFocus();
    QWidget *current() const { return m_current; }
    int size() const { return m_stack.size(); }

private:
    FocusManager() = default;
    // Guarded pointers: a widget deleted since it was pushed gets no focus.
    QList<QPointer<QWidget>> m_stack;
    QPointer<QWidget> m_current;
};
