#pragma once

#include "FP700BiH.h"

// Datecs DP-55 for Bosnia and Herzegovina: narrow paper.
class DP55BiH : public FP700BiH
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit DP55BiH(QObject *parent = nullptr);
};
