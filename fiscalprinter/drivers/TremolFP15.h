#pragma once

#include "Tremol.h"

// Tremol FP15: narrow paper, otherwise as the base driver.
class TremolFP15 : public Tremol
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TremolFP15(QObject *parent = nullptr);
};
