#pragma once

#include "Object.h"

// A plain component without members of its own.
class Execute : public Object
{
    Q_OBJECT

public:
    explicit Execute(QObject *parent = nullptr)
        : Object(parent)
    {
    }
};
