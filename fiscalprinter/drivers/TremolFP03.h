#pragma once

#include "Tremol.h"

// Tremol FP03: narrow paper, a 16-character display, 20-character item names.
class TremolFP03 : public Tremol
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TremolFP03(QObject *parent = nullptr);
};
