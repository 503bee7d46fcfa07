#pragma once

#include <QList>
#include <QObject>

// Forms that can lay themselves out again in a compact arrangement for small
// or touch screens. The mode is process-wide and, once on, stays on.
class ResponsiveWidget
{
    Q_GADGET

public:
    ResponsiveWidget();
    virtual ~ResponsiveWidget();
    Q_INVOKABLE virtual void responsive() = 0;

    static bool responsiveMode();
    static void setResponsiveMode();
    static QList<ResponsiveWidget *> instances();
};
