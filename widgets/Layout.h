#pragma once

#include <QObject>
#include <QString>

// Configurable containers: a call row "add(/path,location,stretch)" puts the
// widget of another component into the container.
class Layout
{
    Q_GADGET

public:
    virtual ~Layout() = default;
    Q_INVOKABLE virtual void add(QString object, int location = 0, int stretch = 0) = 0;
};

Q_DECLARE_INTERFACE(Layout, "Layout")
