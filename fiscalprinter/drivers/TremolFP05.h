#pragma once

#include "Tremol.h"

// Tremol FP05: narrow paper, 20-character item names; prices are set for
// the whole receipt before it opens, and the device is never polled for
// its status or information on its own.
class TremolFP05 : public Tremol
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TremolFP05(QObject *parent = nullptr);
};
